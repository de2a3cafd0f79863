/*
 * Builds sprites and keeps texture, frame, rectangle and content size consistent. The static
 * factories first obtain a texture or frame, from a cache or from the caller, and give null
 * without allocating when there is none. Most then run an init overload on a new sprite, and these
 * reuse the setters that later changes go through. Setting a texture directly drops the current
 * frame, while setting a frame takes texture, rectangle and rotation from it.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {
// Runs `init` on a fresh sprite: success hands it to autorelease, failure releases it and gives
// null, so a caller never sees a half-initialised sprite.
template <class F>
Sprite* made(F&& init) {
    auto* s = new Sprite();
    if (init(s)) {
        s->autorelease();
        return s;
    }
    s->release();
    return nullptr;
}
} // namespace

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    return t ? createWithTexture(t) : nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::instance().addImage(file);
    return t ? createWithTexture(t, rect) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return made([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    return made([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return made([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        log("sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture || !init()) return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture || !init()) return false;
    // Not setTexture here, which would first select the whole texture only for the rectangle to be
    // replaced on the next line.
    texture_.reset(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // The old texture or frame may hold the last reference to the argument, so one is taken before
    // texture_ and frame_ let go.
    RefPtr<Texture2D> hold(texture);
    texture_ = hold;
    frame_.reset();
    // Rotation comes from a frame, so it goes together with the frame.
    rectRotated_ = false;
    setTextureRect(texture ? Rect(Vec2{}, texture->getContentSize()) : Rect());
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) return false;
    setTexture(t);
    return true;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    RefPtr<SpriteFrame> hold(frame);
    frame_ = hold;
    // setTexture would clear the frame just stored and size the node to the whole texture, so the
    // fields are set one by one.
    texture_.reset(frame->getTexture());
    rect_ = frame->getRect();
    rectRotated_ = frame->isRotated();
    // A picture of 64 x 64 trimmed to a rectangle of 50 x 40 still gives a node of 64 x 64, so
    // trimming does not change layout.
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares texture and rectangle, not the frame pointer, so another frame object for the same
    // region also counts as displayed.
    return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

bool Sprite::describeDraw(DrawRecord& out) const {
    // Without a texture `out` stays untouched, so callers must check the result before reading it.
    if (!texture_) return false;
    out.kind = "sprite";
    out.texture = texture_->getPath();
    out.textureRect = rect_;
    out.flippedX = flippedX_;
    out.flippedY = flippedY_;
    out.blend = blend_;
    return true;
}

void Sprite::onVisit() { noteVisit(this); }

} // namespace engine
