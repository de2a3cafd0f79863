/*
 * Resizes a sprite's texture rectangle over time, working out each size from start_ and the given
 * fraction, while previous_ remembers the size it last wrote so that outside changes can be told
 * apart.
 */
#include "game/ui/SpriteTexRectActionBy.h"

#include "engine/scene/Sprite.h"

SpriteTexRectActionBy* SpriteTexRectActionBy::create(float duration, const engine::Size& delta) {
    return engine::createAutoreleased<SpriteTexRectActionBy>(duration, delta);
}

bool SpriteTexRectActionBy::init(float duration, const engine::Size& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

SpriteTexRectActionBy* SpriteTexRectActionBy::clone() const { return create(duration_, delta_); }

SpriteTexRectActionBy* SpriteTexRectActionBy::reverse() const {
    return create(duration_, engine::Size(-delta_.width, -delta_.height));
}

void SpriteTexRectActionBy::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<engine::Sprite*>(target);
    start_ = previous_ = sprite ? sprite->getTextureRect().size : engine::Size();
}

void SpriteTexRectActionBy::update(float time) {
    auto* sprite = dynamic_cast<engine::Sprite*>(target_);
    if (!sprite) return;
    const engine::Rect& rect = sprite->getTextureRect();
    // Whatever differs from previous_ came from elsewhere and moves the start: from 100 with delta
    // 50, half time writes 125; if another action makes that 135, start_ becomes 110 and the end
    // 160.
    start_.width += rect.size.width - previous_.width;
    start_.height += rect.size.height - previous_.height;
    engine::Size next(start_.width + delta_.width * time, start_.height + delta_.height * time);
    sprite->setTextureRect(engine::Rect(rect.origin, next));
    previous_ = next;
}
