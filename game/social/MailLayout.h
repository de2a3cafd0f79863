#pragma once
#include <functional>
#include <string>

#include "engine/widgets/Layout.h"
#include "game/social/MailRules.h"

// One row of the mail box: subject, sender, the "new" mark and the mail's
// picture (the money picture or the gift's layout). The row takes the size
// of its widget; "Btn_detail" opens the mail.
class MailLayout : public engine::Layout, public MailFields {
public:
    static constexpr const char* kLayout = "quorvel/maillayer_row.ExportJson";
    static constexpr const char* kPictureName = "headtype";
    using Handler = std::function<void(engine::Ref*, engine::Widget::TouchEventType)>;

    static MailLayout* create();
    bool init() override;

    void setSelfid(const std::string& text) { record_.selfid = text; }
    void setTheme(const std::string& text);
    void setDescript(const std::string& text) { record_.descript = text; }
    void setType(const std::string& text);
    void setIsDeal(const std::string& text);
    void setIssueTime(const std::string& text) { record_.issueTime = text; }
    void setExchCode(const std::string& text) { record_.exchCode = text; }
    void setSendPeople(const std::string& text);

    // Binds "Btn_detail".
    void setTouchEvent(Handler handler);
    engine::Node* getRowWidget() const { return widget_; }

protected:
    ~MailLayout() override = default;

private:
    engine::Node* widget_ = nullptr;  // a child
};
