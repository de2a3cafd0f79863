/*
 * Builds nine-slice sprites from a picture file, a sprite frame or a frame's name. The three
 * routes end in one init, which holds the texture and starts the node at the picture's own size;
 * resizing later changes only the node, while the texture rectangle and insets stay as they were.
 */
#include "engine/scene/NineSliceSprite.h"

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {
NineSliceSprite* made(Texture2D* texture, const Rect& rect, const Rect& insets) {
    auto* s = new NineSliceSprite();
    if (s->init(texture, rect, insets)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}
} // namespace

NineSliceSprite* NineSliceSprite::create() { return createAutoreleased<NineSliceSprite>(); }

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    Texture2D* t = TextureCache::instance().addImage(file);
    return t ? made(t, Rect(Vec2{}, t->getContentSize()), capInsets) : nullptr;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return frame ? made(frame->getTexture(), frame->getRect(), capInsets) : nullptr;
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        log("nine-slice sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

bool NineSliceSprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool NineSliceSprite::init(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    // The texture is checked first, so a null one fails before the node is set up.
    if (!texture || !init()) return false;
    texture_.reset(texture);
    rect_ = rect;
    capInsets_ = capInsets;
    setContentSize(rect.size);
    return true;
}

Rect NineSliceSprite::getEffectiveCenter() const {
    // Both sides must be above 0, otherwise the insets count as empty. A picture of 90 by 60 then
    // gets the centre (30, 20) with size 30 by 20.
    if (capInsets_.size.width > 0 && capInsets_.size.height > 0) return capInsets_;
    float w = rect_.size.width / 3, h = rect_.size.height / 3;
    return Rect(w, h, w, h);
}

bool NineSliceSprite::describeDraw(DrawRecord& out) const {
    // A sprite made by the plain create has no texture and so reports nothing to draw.
    if (!texture_) return false;
    out.kind = "nineslice";
    out.texture = texture_->getPath();
    out.textureRect = rect_;
    out.blend = blend_;
    return true;
}

} // namespace engine
