#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/widgets/Layout.h"
#include "game/social/MailRules.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpResponse;
}
class MailLayout;

// One mail in detail: subject, body, date and sender, with "Btn_receive" for
// an attachment not yet received and "Btn_return" otherwise. Opening an
// unread chip mail marks it read ("enable"); receiving ("getgold") credits
// what the server answers. It keeps its row, which may leave the list.
class MailContent : public engine::Layout, public MailFields, public AlertDelegate {
public:
    static constexpr const char* kLayout = "quorvel/maillayer_detail.ExportJson";
    static constexpr int kLoadingTag = 1;
    static constexpr int kDialogZ = 3;

    static MailContent* create();
    bool init() override;

    void setSelfid(const std::string& text) { record_.selfid = text; }
    void setTheme(const std::string& text);
    void setDescript(const std::string& text);
    void setType(const std::string& text);
    void setIsDeal(const std::string& text);
    void setIssueTime(const std::string& text);
    void setExchCode(const std::string& text) { record_.exchCode = text; }
    void setSendPeople(const std::string& text);

    // Copies the row's eight texts and keeps the row.
    void setDateSource(MailLayout* row);
    MailLayout* getRow() const { return row_.get(); }
    engine::Node* getWidget() const { return widget_; }

    // Receives the attachment.
    void link();
    void touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response);
    void onOK(engine::Ref* dialog) override;

protected:
    ~MailContent() override;
    void onEnter() override;
    void onExit() override;

private:
    void send(const std::string& tag);
    void showButtons();

    engine::RefPtr<MailLayout> row_;
    engine::Node* widget_ = nullptr;  // a child
};
