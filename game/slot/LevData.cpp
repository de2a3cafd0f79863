/*
 * Keeps one process-wide store of card levels, which the static calls reach through getInstance.
 * Init must come before levels are set, or they are dropped silently.
 */
#include "game/slot/LevData.h"

#include <memory>

#include "engine/core/Engine.h"

namespace {
std::unique_ptr<LevData>& store() {
    static std::unique_ptr<LevData> instance;
    return instance;
}

// Both callbacks of the engine's reset hook drop the store, so card levels do not outlive a reset.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { store().reset(); }, [] { store().reset(); });
} // namespace

// Replaces a store that another owner may have made; that owner's later Release then no longer
// matches and does nothing.
void LevData::Init(const void* owner) { store().reset(new LevData(owner)); }

LevData* LevData::getInstance() { return store().get(); }

void LevData::Release(const void* owner) {
    if (store() && store()->owner_ == owner) store().reset();
}

int LevData::findCardLevById(int code) {
    LevData* d = getInstance();
    if (!d) return 0;
    auto it = d->levels_.find(code);
    return it == d->levels_.end() ? 0 : it->second;
}

void LevData::setCardLevById(int code, int level) {
    if (LevData* d = getInstance()) d->levels_[code] = level;
}

void LevData::clearCardVec() {
    if (LevData* d = getInstance()) d->levels_.clear();
}
