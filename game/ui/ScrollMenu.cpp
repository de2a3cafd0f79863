/*
 * Passes touches to Menu until one travels kSlop from its start; moved_ then latches, and the
 * touch ends as a cancel.
 */
#include "game/ui/ScrollMenu.h"

#include <cmath>

#include "engine/input/Touch.h"

ScrollMenu* ScrollMenu::create() { return engine::createAutoreleased<ScrollMenu>(); }

bool ScrollMenu::farFromStart(const engine::Touch* t) const {
    const engine::Vec2 d = t->getLocation() - t->getStartLocation();
    // Each axis counts alone: (9, 9) is still near, (10, 0) is far.
    return std::fabs(d.x) >= kSlop || std::fabs(d.y) >= kSlop;
}

bool ScrollMenu::onTouchBegan(engine::Touch* t) {
    const bool limited = touchRect_.size.width > 0 && touchRect_.size.height > 0;
    if (limited && !touchRect_.containsPoint(t->getLocation())) return false;
    moved_ = false;
    return Menu::onTouchBegan(t);
}

void ScrollMenu::onTouchMoved(engine::Touch* t) {
    if (!moved_ && farFromStart(t)) moved_ = true;
    if (!moved_) {
        Menu::onTouchMoved(t);
        return;
    }
    if (tracked_ && tracked_->isSelected()) tracked_->unselected();
}

void ScrollMenu::onTouchEnded(engine::Touch* t) {
    // Measured again here, since the last position may not have come through onTouchMoved.
    if (moved_ || farFromStart(t)) {
        onTouchCancelled(t);
        return;
    }
    Menu::onTouchEnded(t);
}

void ScrollMenu::onTouchCancelled(engine::Touch* t) {
    moved_ = false;
    Menu::onTouchCancelled(t);
}
