/*
 * Declares a list row that carries its message with it, so the data of a pressed row can be read
 * back through the getters. All values are kept as the text they were given. Two of the setters
 * also change what is drawn and therefore need the widget that init() loads; the rest only store.
 */
#pragma once
#include <functional>
#include <string>

#include "engine/widgets/Layout.h"

// One row of the task message list, in the look of a mail row: its eight
// texts, "theme" in "label_name" and the "new" mark while "isDeal" is "0".
class TaskLayout : public engine::Layout {
public:
    static constexpr const char* kLayout = "quorvel/maillayer_row.ExportJson";
    using Handler = std::function<void(engine::Ref*, engine::Widget::TouchEventType)>;

    // Rows come from here and not from a plain constructor, because init() must have run before
    // setTheme() or setIsDeal(). The caller checks for null.
    static TaskLayout* create();
    bool init() override;

    void setSelfid(const std::string& text) { selfid_ = text; }
    void setTheme(const std::string& text);
    void setDescript(const std::string& text) { descript_ = text; }
    void setType(const std::string& text) { type_ = text; }
    void setIsDeal(const std::string& text);
    void setIssueTime(const std::string& text) { issueTime_ = text; }
    void setExchCode(const std::string& text) { exchCode_ = text; }
    void setSendPeople(const std::string& text) { sendPeople_ = text; }
    const std::string& getSelfid() const { return selfid_; }
    const std::string& getTheme() const { return theme_; }
    const std::string& getDescript() const { return descript_; }
    const std::string& getType() const { return type_; }
    const std::string& getIsDeal() const { return isDeal_; }
    const std::string& getIssueTime() const { return issueTime_; }
    const std::string& getExchCode() const { return exchCode_; }
    const std::string& getSendPeople() const { return sendPeople_; }

    // Binds "Btn_detail".
    void setTouchEvent(Handler handler);
    engine::Node* getRowWidget() const { return widget_; }

protected:
    ~TaskLayout() override = default;

private:
    std::string selfid_, theme_, descript_, type_, isDeal_, issueTime_, exchCode_, sendPeople_;
    // Set once in init() and kept alive by the parent-child link, so it must not be released
    // separately.
    engine::Node* widget_ = nullptr;  // a child
};
