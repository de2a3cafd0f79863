#pragma once
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Widget.h"

// The dialog layouts, by number.
enum csDialogType : int {
    DialogTips = 0,            // one-button message
    DialogTipsTwo = 1,         // two-button question
    DialogLeftTable = 2,       // removed from the table
    DialogConnectionLost = 3,  // its OK sends the failed request again
    DialogCongratulation = 4,
    DialogScratchFinish = 5,
    DialogInvite = 6,          // table invitation
    DialogToPopular = 7,       // the slot table's prompt step
};

// The message dialog: a window-sized node holding one layout chosen by type,
// whose background grows with its text (types 0, 1 and 6). It never closes
// itself: each button's callback gets the dialog and removes it. It takes
// every touch while shown; its buttons, drawn above, get theirs first.
class csDialog : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref* dialog)>;

    // An unknown type gives an empty dialog.
    static csDialog* create(csDialogType type);
    virtual bool init(csDialogType type);

    // Shown as label text only.
    void setText(const std::string& text);
    void setOkCallBack(Callback cb) { okCallback_ = std::move(cb); }
    void setNoCallBack(Callback cb) { noCallback_ = std::move(cb); }
    void setCloseCallBack(Callback cb) { closeCallback_ = std::move(cb); }

    // A node of the layout by name; null without a layout.
    engine::Node* safeGetChildByName(const std::string& name);
    // Background height = loaded height + wrapped text height (types 0, 1, 6).
    void ReloadSize();

    csDialogType getType() const { return type_; }
    engine::Node* getLayout() const { return layout_; }
    engine::Node* getBackground() const { return background_; }
    const engine::Size& getBackgroundLoadedSize() const { return backgroundSize_; }
    // The layout file of a type, empty for an unknown type.
    static std::string layoutFile(csDialogType type);

    void okTouchcallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void noTouchcallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void closeTouchcallback(engine::Ref* sender, engine::Widget::TouchEventType type);

    void onEnter() override;
    void onExit() override;

private:
    using engine::Node::init;
    void buttonTouch(engine::Ref* sender, engine::Widget::TouchEventType type, const Callback& callback);
    void bind(const char* name, void (csDialog::*handler)(engine::Ref*, engine::Widget::TouchEventType));

    Callback okCallback_;
    Callback noCallback_;
    Callback closeCallback_;
    csDialogType type_ = DialogTips;
    engine::Node* layout_ = nullptr;      // a child
    engine::Node* background_ = nullptr;  // inside the layout
    engine::Size backgroundSize_;
};
