#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/scene/Layer.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsDelegate.h"
#include "game/slot/LevelPreload.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class LoadingBar;
class Node;
class UILabelParent;
} // namespace engine

// The joining screen between the lobby and a table: preloads the shared and
// the level's pictures one item per 0.1 s under a moving bar and a theme tip,
// preloads the level's sounds, opens the room socket and waits up to 20 s for
// the room state. "0001" hands the whole answer to the root scene, which
// replaces this screen by the slot scene.
class levelDownload : public engine::Layer, public AlertDelegate, public wsDelegate {
public:
    static constexpr float kItemInterval = 0.1f;
    static constexpr float kJoinTimeout = 20.0f;
    static constexpr int kDialogZ = 5;
    static constexpr const char* kJoinErrorName = "joinErrorDialog";
    static constexpr const char* kRetryName = "joinRetryDialog";
    static constexpr const char* kTimeoutKey = "OpenGameTimeOut";
    static constexpr const char* kTickKey = "loadlist";

    static levelDownload* create(int level, std::string tableCode, ZQMData::LevelType type);
    virtual bool init(int level, std::string tableCode, ZQMData::LevelType type);

    void onOK(engine::Ref* sender) override;
    void onWSClose() override;
    void onWSError(const ErrorCode& code, std::string text) override;
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    // Phases, in order: 0 loadbyindex, 1 LoadSound(true), then toSlot.
    void jump();
    void loadbyindex();
    void loadlist(float dt);
    void Loadingtime(float dt);
    void LoadSound(bool load);
    void toSlot();
    // Bar and label, both held to 0..100 ("100.00%" at most).
    void setPercentNlabel(float percent);
    void OpenGameTimeOut(float dt);
    // At most one such dialog; the socket is closed and the time-out dropped.
    void ShowJoinError(std::string text);
    void CurrentClose();
    void close(engine::Ref* sender);

    void onExit() override;

    // The tip key for a theme and a random draw; "" for themes without tips.
    static std::string tipKeyFor(const std::string& tag, int random);

    const std::vector<PreloadItem>& getPreloadList() const { return items_; }
    int getPhase() const { return phase_; }
    int getLevel() const { return level_; }
    ZQMData::LevelType getLevelType() const { return type_; }
    const std::string& getTableCode() const { return tableCode_; }
    const std::string& getTip() const { return tip_; }
    float getPercent() const { return percent_; }

protected:
    ~levelDownload() override;

private:
    using engine::Layer::init;
    // Socket clients, observers, pending requests and the back key, by this
    // object only; safe to run any number of times.
    void leaveRegistries();
    void showTip();
    void onRetry(engine::Ref* dialog);

    engine::UILabelParent* progressLabel_ = nullptr;
    engine::LoadingBar* bar_ = nullptr;
    engine::Node* nodeDown_ = nullptr;
    engine::Node* nodeLoad_ = nullptr;
    float elapsed_ = 0;
    engine::UILabelParent* promptLabel_ = nullptr;
    int level_ = 0;
    std::string tableCode_;
    ZQMData::LevelType type_ = ZQMData::Multi;
    int phase_ = 0;
    engine::Node* closeButton_ = nullptr;
    std::vector<PreloadItem> items_;
    size_t next_ = 0;
    float step_ = 0;
    engine::Node* schedule_ = nullptr;
    engine::Node* downTitle_ = nullptr;
    std::string tip_;
    float percent_ = 0;
    bool soundsLoaded_ = false;
    bool left_ = false;
};
