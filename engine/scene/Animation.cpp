/*
 * Holds a list of frames with their delays, and a process-wide cache of such lists by name.
 * Durations are summed from the frames on request, so frames added later count at once. The cache
 * keeps a reference to each animation and hands out plain pointers.
 */
#include "engine/scene/Animation.h"

#include "engine/core/Engine.h"
#include "engine/scene/TextureCache.h"

namespace engine {
namespace {
// Both callbacks empty the cache, which releases its references.
ResetHook resetHook(
    22, [](const EnginePaths&) { AnimationCache::instance().removeAll(); },
    [] { AnimationCache::instance().removeAll(); });
} // namespace

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init() { return true; }

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    // Null frames are skipped, so later frames move up and indices can differ from the caller's
    // list.
    if (frame) frames_.push_back(Frame{RefPtr<SpriteFrame>(frame), delayUnits});
}

bool Animation::addSpriteFrameWithFile(const std::string& file) {
    Texture2D* t = TextureCache::instance().addImage(file);
    if (!t) return false;
    // The frame covers the whole texture and lasts one unit.
    addSpriteFrame(SpriteFrame::create(t, Rect(Vec2{}, t->getContentSize())));
    return true;
}

float Animation::getTotalDelayUnits() const {
    float units = 0;
    for (const Frame& f : frames_) units += f.delayUnits;
    return units;
}

AnimationCache& AnimationCache::instance() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A name already in use gets the new animation; a null one leaves the old entry in place.
    if (animation) animations_[name] = RefPtr<Animation>(animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

} // namespace engine
