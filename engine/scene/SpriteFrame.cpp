/*
 * Creates frames that tie a texture to a rectangle and its trimming data; the factories end in the
 * same init, which holds a reference to the texture and refuses null.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/scene/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    // An untrimmed frame: no rotation, no offset, and the original size equals the rectangle, so a
    // sprite showing it gets the rectangle's size.
    return createAutoreleased<SpriteFrame>(texture, rect, false, Vec2{}, rect.size);
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    return t ? create(t, rect) : nullptr;
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) return false;
    texture_.reset(texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

} // namespace engine
