/*
 * Supplies empty OK and cancel handlers, so a screen overrides only those it needs.
 */
#include "game/ui/AlertDelegate.h"

#include "engine/scene/Node.h"

void AlertDelegate::onOK(engine::Ref*) {}

void AlertDelegate::onCancel(engine::Ref*) {}

void AlertDelegate::onTouchout(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParentAndCleanup(true);
}
