#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/update/UpdateManager.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Label;
}

// The update layer of the logo screen: asks "getResourceVer.asp" which server
// set to use and whether this app version must be replaced, then brings the
// downloadable files up to date with the engine's hot-update manager, and hands
// back to the logo screen (ZQLogo::NetWorkload) once they are current.
//
// Downloaded files land only below "assets/" of the storage folder, which is the
// game's write path (first among the search paths); the manager resolves the
// packaged manifest's relative addresses against the page base of the chosen
// server set and never follows addresses in downloaded manifests.
class OnlineUpdate : public engine::Layer, public AlertDelegate {
public:
    // Dialog tags.
    static constexpr int kTagVersionDialog = 12;  // OK asks for the version again
    static constexpr int kTagUpdateDialog = 13;   // OK starts the update again
    static constexpr int kTagCloseDialog = 14;    // OK removes this layer
    static constexpr int kTagLoading = 10;
    // Silent retries of failed assets before the player is asked.
    static constexpr int kSilentRetries = 4;
    // Where downloaded assets must go, under the storage folder.
    static constexpr const char* kAssetPrefix = "assets/";

    static OnlineUpdate* create(int a, int b, const std::string& c);
    virtual bool init(int a, int b, const std::string& c);

    void onEnter() override;
    void onExit() override;

    // Sends the resource-version request.
    void getVersionList();
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);
    void upgrade(engine::Ref* sender);
    // Starts the hot update with a fresh manager.
    void runThisTest();
    // What the listener does with each manager event.
    void onUpdateEvent(const engine::UpdateEvent& event);
    // Hands back to the logo screen once: removes the overlay and this layer,
    // then calls the former parent's NetWorkload.
    void Jump(bool reload);

    void onOK(engine::Ref* dialog) override;

    engine::Label* getProgressLabel() const { return progress_; }
    engine::Label* getSecondLabel() const { return second_; }
    engine::UpdateManager* getManager() const { return manager_.get(); }
    bool hasJumped() const { return jumped_; }

    // Update-failed events of this run (all layers share it).
    static int getFailureCount();
    static void resetFailureCount();

    OnlineUpdate() = default;

protected:
    ~OnlineUpdate() override;

private:
    using engine::Layer::init;
    // A one-button dialog (0) or the connection-lost one (3) on this layer.
    void addDialog(int type, const std::string& text, int tag, int z);
    void removeLoading();
    void releaseManager();

    std::string downloadDir_;
    engine::Label* progress_ = nullptr;  // children
    engine::Label* second_ = nullptr;
    engine::RefPtr<engine::UpdateManager> manager_;
    bool jumped_ = false;
};
