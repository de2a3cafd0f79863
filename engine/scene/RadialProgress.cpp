/*
 * Presents a held sprite's picture as a progress node: setSprite copies the sprite's size, and
 * describeDraw copies its texture path, rectangle and blend function into the record.
 */
#include "engine/scene/RadialProgress.h"

#include <algorithm>

namespace engine {

RadialProgress* RadialProgress::create(Sprite* sprite) { return createAutoreleased<RadialProgress>(sprite); }

bool RadialProgress::init(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    setSprite(sprite);
    return true;
}

void RadialProgress::setSprite(Sprite* sprite) {
    sprite_.reset(sprite);
    // The size is taken only here, so a sprite resized later needs another setSprite call to be
    // followed.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void RadialProgress::setPercentage(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

bool RadialProgress::describeDraw(DrawRecord& out) const {
    if (!sprite_ || !sprite_->getTexture() || percent_ <= 0) return false;
    out.kind = "progress";
    out.texture = sprite_->getTexture()->getPath();
    out.textureRect = sprite_->getTextureRect();
    out.blend = sprite_->getBlendFunc();
    return true;
}

} // namespace engine
