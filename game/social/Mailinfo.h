#pragma once
#include <string>

#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
} // namespace engine

// The mail box of the room panel: the player's mails as rows, one of them in
// detail at a time. The list is asked again each time the box enters the
// stage and replaces what it showed.
class Mailinfo : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/maillayer_main.ExportJson";
    static constexpr const char* kSheet = "quorvel/UserDetail0.plist";
    static constexpr const char* kEmptyText = "Did not receive mail";
    static constexpr int kLayoutTag = 2;
    static constexpr int kLoadingTag = 1;
    static constexpr int kEmptyTag = 4;
    static constexpr int kDialogZ = 3;
    static constexpr float kSpacerHeight = 170;

    static Mailinfo* create();
    bool init() override;

    void link();
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void intoContent(engine::Node* row);
    // Shows and enables the list again.
    void ShowView();
    static void setAllChildOPEnable(engine::Node* node, bool on);
    // Back to the lobby tab.
    void onOK(engine::Ref* dialog) override;

    bool hasReply() const { return replied_; }
    const std::string& getParamJson() const { return paramJson_; }
    engine::ListView* getList() const { return list_; }
    // The mail rows shown (the spacer not counted).
    int getMailCount() const;

    Mailinfo();

protected:
    ~Mailinfo() override;
    void onEnter() override;
    void onExit() override;
    void _Load() override {}

private:
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void showConnectionLost();
    void clearList();

    bool replied_ = false;
    std::string paramJson_;
    engine::ListView* list_ = nullptr;  // inside the layout
};
