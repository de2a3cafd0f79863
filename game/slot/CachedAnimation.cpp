/*
 * Builds named animations from numbered sprite frames and uses frame 0 as the sign that a sheet is
 * already loaded.
 */
#include "game/slot/CachedAnimation.h"

#include <cstdio>
#include <vector>

#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

void CachedAnimation::build() const {
    auto& cache = engine::SpriteFrameCache::instance();
    std::vector<engine::SpriteFrame*> list;
    char frame[128];
    for (int i = 0; i < frames; ++i) {
        std::snprintf(frame, sizeof frame, pattern, i);
        // Gaps are skipped and shorten the animation: 8 of 10 frames at 0.1 s play for 0.8 s.
        if (engine::SpriteFrame* f = cache.getSpriteFrameByName(frame)) list.push_back(f);
    }
    if (list.empty()) return;
    engine::AnimationCache::instance().addAnimation(engine::Animation::create(list, delay, 1), name);
}

void CachedAnimation::addOnce() const {
    char first[128];
    std::snprintf(first, sizeof first, pattern, 0);
    // With frame 0 present build() is not run either.
    if (engine::SpriteFrameCache::instance().getSpriteFrameByName(first)) return;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    build();
}
