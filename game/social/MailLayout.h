#pragma once
#include <functional>
#include <string>

#include "engine/widgets/Layout.h"
#include "game/social/MailRules.h"

// One row of the mail box: subject, sender, the "new" mark and the mail's
// picture (the money picture or the gift's layout). The row takes the size
// of its widget; "Btn_detail" opens the mail.
class MailLayout : public engine::Layout {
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
    const std::string& getSelfid() const { return record_.selfid; }
    const std::string& getTheme() const { return record_.theme; }
    const std::string& getDescript() const { return record_.descript; }
    const std::string& getType() const { return record_.prieCode; }
    const std::string& getIsDeal() const { return record_.isDeal; }
    const std::string& getIssueTime() const { return record_.issueTime; }
    const std::string& getExchCode() const { return record_.exchCode; }
    const std::string& getSendPeople() const { return record_.sendPeople; }
    const MailRecord& getRecord() const { return record_; }

    // Binds "Btn_detail".
    void setTouchEvent(Handler handler);
    engine::Node* getRowWidget() const { return widget_; }

protected:
    ~MailLayout() override = default;

private:
    MailRecord record_;
    engine::Node* widget_ = nullptr;  // a child
};
