/*
 * Builds one task row from its layout file and copies the theme and the "new" mark into it; the
 * other texts are only stored by the setters in the header.
 */
#include "game/social/TaskLayout.h"

#include "engine/widgets/LayoutLoader.h"
#include "game/framework/SlotFunction.h"
#include "game/social/MailRules.h"
#include "game/social/SocialNodes.h"

TaskLayout* TaskLayout::create() { return engine::createAutoreleased<TaskLayout>(); }

bool TaskLayout::init() {
    if (!Layout::init()) return false;
    widget_ = engine::LayoutLoader::loadNode(kLayout);
    if (!widget_) return false;
    addChild(widget_);
    // The row takes the size of its loaded widget, since the list measures the row and not the
    // child inside it.
    setContentSize(widget_->getContentSize());
    // Gives the mark a defined state before any reply value arrives. It must follow the loading
    // above, because setIsDeal() searches widget_.
    setIsDeal("");
    return true;
}

void TaskLayout::setTheme(const std::string& text) {
    theme_ = text;
    SocialNodes::setText(widget_, "label_name", text);
}

void TaskLayout::setIsDeal(const std::string& text) {
    isDeal_ = text;
    if (engine::Node* mark = SlotFunction::seekNodeByName(widget_, "new")) mark->setVisible(MailRules::showsNew(text));
}

// The handler is bound to the button, so it receives the button as sender and has to climb to the
// row. Without a "Btn_detail" the handler is dropped silently.
void TaskLayout::setTouchEvent(Handler handler) {
    engine::Widget* detail = SocialNodes::widget(widget_, "Btn_detail");
    if (!detail) return;
    detail->setTouchEnabled(true);
    detail->addTouchEventListener(std::move(handler));
}
