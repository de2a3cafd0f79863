#pragma once
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
}

// The add-a-friend-by-code dialog: shows the own invitation code and sends a
// friend request to the player whose code is typed in. It stays open after
// the server's answer.
class AddfriendByCode : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/Addfriend.ExportJson";
    static constexpr int kLoadingTag = 2;
    static constexpr int kDialogZ = 5;

    static AddfriendByCode* create();
    bool init() override;
    void submit();

    AddfriendByCode();

protected:
    ~AddfriendByCode() override;
    void onEnter() override;
    void onExit() override;

private:
    void onHttpRequestCompleted(engine::HttpResponse* response);
    engine::Node* layout_ = nullptr;
};
