/*
 * Gives a place the look of a treasure jar: unlocking swaps a closed cover for an open one, and a
 * collect makes the closed cover hop. It keeps the base class's handling of the lit state and
 * replaces only what is drawn for it.
 */
#include "game/slot/cs_item_egypt.h"

#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/social/SocialNodes.h"

cs_item_egypt* cs_item_egypt::create(engine::Node* node, int index, bool) {
    if (!node) return nullptr;
    auto* item = new cs_item_egypt(node, index);
    item->setUp();
    return item;
}

// The base setUp() is not called, so the progress text is not hidden at the start, only outlined.
void cs_item_egypt::setUp() {
    if (auto* text = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(node_.get(), "txt_schedule")))
        text->enableOutline({0, 0, 0, 255}, 1);
}

void cs_item_egypt::setNub(int count, int max) {
    char text[48];
    std::snprintf(text, sizeof text, "%d / %d", count, max);
    SocialNodes::setText(node_.get(), "txt_schedule", text);
}

// The base method calls the virtual setEffectVisit(), so the label background below is switched in
// place of a glow.
void cs_item_egypt::setEffect(bool on) { cs_Item::setEffect(on); }

void cs_item_egypt::setEffectVisit(bool on) {
    if (engine::Node* bg = node_->getChildByName("Egypt_Trea_lbl_bg")) bg->setVisible(on);
}

void cs_item_egypt::change(engine::Ref*) {
    if (engine::Node* closed = SlotFunction::seekNodeByName(node_.get(), "Egypt_Trea_cover_0")) closed->setVisible(false);
    if (engine::Node* open = SlotFunction::seekNodeByName(node_.get(), "Egypt_Trea_cover_1")) open->setVisible(true);
}

// The jar opens each time; this form never marks itself unlocked.
void cs_item_egypt::unlock(float) {
    if (!unlocked_) change(nullptr);
}

void cs_item_egypt::showGet() {
    engine::Node* cover = SlotFunction::seekNodeByName(node_.get(), "Egypt_Trea_cover_0");
    // A hop still running is left to finish, so quick collects do not stack.
    if (!cover || cover->getActionByTag(kJumpTag)) return;
    engine::Action* jump = engine::Jump::by(0.5f, {0, 0}, 20, 1);
    jump->setTag(kJumpTag);
    cover->runAction(jump);
}
