/*
 * Builds one slice of a symbol three cells tall, with a matching slice of its frame on top. init()
 * looks both pictures up in the frame cache, cuts them to the same third and centres them in the
 * node. bagenAni() with a callback only waits and then reports back.
 */
#include "game/slot/group_photo.h"

#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/scene/SpriteFrameCache.h"

group_photo* group_photo::create(int code, int stackIndex) {
    auto* node = new group_photo();
    if (node->init(code, stackIndex)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool group_photo::init(int code, int stackIndex) {
    if (!CardParent::init()) return false;
    code_ = code;
    // Out-of-range indexes are held to 0..2: -1 gives the top third, 5 the bottom one.
    const int k = stackIndex < 0 ? 0 : (stackIndex > 2 ? 2 : stackIndex);
    setAnchorPoint({0.5f, 0.5f});
    char name[48];
    std::snprintf(name, sizeof name, "card_%d.png", code);
    auto& frames = engine::SpriteFrameCache::instance();
    if (frames.getSpriteFrameByName(name)) symbol_ = engine::Sprite::createWithSpriteFrameName(name);
    if (frames.getSpriteFrameByName("big_card_bg.png")) frame_ = engine::Sprite::createWithSpriteFrameName("big_card_bg.png");
    // The symbol's height sets the cut for both pictures. With a symbol 300 high and index 2, the
    // rectangle moves down by 200 and becomes 100 high.
    const float h = symbol_ ? symbol_->getContentSize().height / 3 : 0;
    // Texture rows count from the top, so stack index 0 is the top third.
    for (engine::Sprite* s : {symbol_, frame_}) {
        if (!s) continue;
        engine::Rect r = s->getTextureRect();
        // Added to the old origin, because the picture may start anywhere inside a shared texture.
        r.origin.y += k * h;
        r.size.height = h;
        s->setTextureRect(r);
    }
    if (symbol_) setContentSize(symbol_->getContentSize());
    const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    if (symbol_) {
        symbol_->setPosition(centre);
        addChild(symbol_, 0);
    }
    if (frame_) {
        frame_->setPosition(centre);
        addChild(frame_, 1);
    }
    return true;
}

void group_photo::bagenAni(const std::function<void()>& done) {
    // An empty callback has nobody waiting for it, so no action is started.
    if (!done) return;
    runAction(engine::Sequence::create({engine::Delay::create(kWinDelay), engine::Call::create(done)}));
}
