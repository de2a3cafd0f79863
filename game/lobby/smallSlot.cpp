/*
 * Runs a decorative reel grid that spins by itself for as long as it is on stage. load() builds
 * the sprites, AllStart() sets the columns off one after another, updateRun() scrolls each until
 * its time is up, and end() snaps it to the grid. The last column to stop schedules the next
 * round. Sprites are held as bare pointers in columns_, so timers must be gone before the children
 * are.
 */
#include "game/lobby/smallSlot.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace {

constexpr const char* kSheet = "MainSelect/s_card.plist";
constexpr const char* kTexture = "MainSelect/s_card.png";

std::string frameName(int symbol) { return "s_card_" + std::to_string(symbol) + ".png"; }
std::string startKey(int column) { return "start" + std::to_string(column); }

} // namespace

smallSlot* smallSlot::create() {
    auto* reels = new smallSlot();
    if (!reels->init()) {
        reels->release();
        return nullptr;
    }
    reels->autorelease();
    return reels;
}

bool smallSlot::init() {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    engine::Texture2D* texture = engine::TextureCache::instance().addImage(kTexture);
    // A batch node draws from one texture, so each symbol frame has to come from this sheet.
    return texture && SpriteBatchNode::init(texture, kCapacity);
}

void smallSlot::onEnter() {
    SpriteBatchNode::onEnter();
    load();
    AllStart();
}

// Indexes run left to right, then upward, and the point is the cell's top centre: with cells of 50
// x 40, index 0 gives (25, 40).
engine::Vec2 smallSlot::gridPosition(int index, const engine::Size& cell) {
    return {(index % kColumns + 0.5f) * cell.width, (index / kColumns + 1) * cell.height};
}

engine::Vec2 smallSlot::getPosByIndex(int index) const { return gridPosition(index, cell_); }

void smallSlot::load() {
    // A second entry rebuilds from scratch.
    for (int c = 0; c < kColumns; ++c) unschedule(std::to_string(c));
    for (int c = 0; c < kColumns; ++c) unschedule(startKey(c));
    unschedule("again");
    removeAllChildren();
    const engine::Size& size = getContentSize();
    // A third of the height per cell, so three rows fill the box.
    cell_ = engine::Size(size.width / kColumns, size.height / 3);
    columns_.assign(kColumns, Column{});
    engine::Random::seed(static_cast<uint32_t>(engine::Clock::nowSeconds()));
    for (int i = 0; i < kColumns * kRows; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName(engine::Random::range(0, kSymbols - 1)));
        if (!sprite) continue;
        sprite->setTag(i);
        sprite->setAnchorPoint({0.5f, 1.0f});
        sprite->setPosition(getPosByIndex(i));
        addChild(sprite);
        columns_[i % kColumns].sprites.push_back(sprite);
    }
}

void smallSlot::AllStart() {
    start(0);
    for (int c = 1; c < kColumns; ++c)
        scheduleOnce([this, c](float) { start(c); }, kColumnGap * c, startKey(c));
}

void smallSlot::start(int c) {
    if (c < 0 || c >= static_cast<int>(columns_.size())) return;
    columns_[c].remaining = kSpinTime;
    columns_[c].speed = kSpeed * cell_.height;
    schedule([this, c](float dt) { updateRun(dt, c); }, 0, std::to_string(c));
}

void smallSlot::updateRun(float dt, int c) {
    Column& column = columns_[c];
    // Time is checked before it is reduced, so the stop comes one frame after it runs out.
    if (column.remaining <= 0) {
        end(kRest, c);
        return;
    }
    column.remaining -= dt;
    const float drop = dt * column.speed;
    for (engine::Sprite* sprite : column.sprites) {
        float y = sprite->getPositionY() - drop;
        // The anchor is the top edge, so below 0 the sprite has left the box entirely. Adding the
        // full stack height keeps the overshoot: y -5 lands 5 under the top position, and the
        // spacing stays even.
        if (y < 0) {
            y += kRows * cell_.height;
            setCard(sprite, engine::Random::range(0, kSymbols - 1));
        }
        sprite->setPositionY(y);
    }
}

void smallSlot::end(float pause, int c) {
    unschedule(std::to_string(c));
    const Column& column = columns_[c];
    // Each sprite returns to its first row, however far it scrolled, which clears the uneven rest
    // of the last frame.
    for (size_t k = 0; k < column.sprites.size(); ++k)
        column.sprites[k]->setPosition(getPosByIndex(c + kColumns * static_cast<int>(k)));
    // The last column starts last and spins as long as the others, so all are at rest here. A
    // pause of -1 ends the cycle.
    if (c == kColumns - 1 && pause != -1) scheduleOnce([this](float) { AllStart(); }, pause, "again");
}

void smallSlot::setCard(engine::Sprite* sprite, int symbol) { sprite->setSpriteFrame(frameName(symbol)); }
