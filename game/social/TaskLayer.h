#pragma once
#include <string>

#include "engine/widgets/Widget.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class ListView;
} // namespace engine

// The task message list: the rows of "TaskLayer.asp" in the mail list's
// look. The list is asked for each time it enters the stage; the popup's own
// busy overlay stays until a list is shown, and until then a refusal's or a
// lost connection's OK closes the popup, so it never stays as an empty list
// behind its overlay.
class TaskLayer : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/maillayer_main.ExportJson";
    static constexpr const char* kSheet = "quorvel/UserDetail0.plist";
    static constexpr const char* kPage = "TaskLayer.asp";
    static constexpr int kLayoutTag = 2;
    static constexpr int kDialogZ = 3;
    static constexpr float kEndHeight = 170;

    static TaskLayer* create();
    bool init() override;

    void link();
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void intoContent(engine::Node* row);
    void ShowView();
    void mergeDate(const std::string&) {}
    void onHttpRequestCompleted(engine::HttpResponse* response);
    void onOK(engine::Ref* dialog) override;

    const std::string& getParamJson() const { return paramJson_; }
    engine::ListView* getList() const { return list_; }

    TaskLayer();

protected:
    ~TaskLayer() override;
    void onEnter() override;
    void onExit() override;
    void _Load() override;

private:
    void showDialog(int type, const std::string& text);

    std::string paramJson_;
    engine::ListView* list_ = nullptr;  // inside the layout
};
