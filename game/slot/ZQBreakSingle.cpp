/*
 * Runs the mega-win announcement on a fixed timetable. init starts the break sound and picks a
 * form by theme: sprites animated here, or a layout file played once. Both forms hand remove() to
 * EffectParts::after, so a timer ends the show and no animation has to report back. From onEnter
 * to onExit a listener holds touches back.
 */
#include "game/slot/ZQBreakSingle.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "game/framework/JsonData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/EffectParts.h"

namespace {
// Seconds for the zoom and both slides. It also counts towards the end time: 1 + 4 gives removal
// after 5 s.
constexpr float kZoom = 1.0f;
} // namespace

ZQBreakSingle* ZQBreakSingle::create(std::string win, std::string best, int freeCount) {
    return engine::createAutoreleased<ZQBreakSingle>(win, best, freeCount);
}

// Waits for the last reference to go, so a retain held elsewhere delays the post beyond the
// layer's removal.
ZQBreakSingle::~ZQBreakSingle() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

bool ZQBreakSingle::init(const std::string&, const std::string&, int) {
    if (!Layer::init()) return false;
    ZQSound::getInstance()->playrEffic(effic_SymbolBreak);
    const std::string theme = EffectParts::currentTheme();
    if (theme == JsonData::LevelType_romanholiday) showRoman();
    else if (theme == JsonData::LevelType_GWTW) showLayout("LevelGWTW/MageWinLayer.csb", true);
    else if (theme == JsonData::LevelType_Pirates) showLayout("LevelPirates/MAGEWIN.csb", false);
    else showLayout("WINEFFECT/MAGEEFFECT.csb", false);
    return true;
}

void ZQBreakSingle::showRoman() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    // The end keeps its time whichever pictures are missing.
    EffectParts::after(this, kZoom + kRomanStay, [this] { remove(); });
    if (engine::Sprite* bg = engine::Sprite::create("LevelRomanHoliday/roman_bigwin_bg.png")) {
        bg->setAnchorPoint({0.5f, 0.0f});
        bg->setScale(0.1f);
        bg->setPosition(centre);
        addChild(bg, 1);
        bg->runAction(engine::Scale::to(kZoom, 1.0f));
        // Middle of the background at full scale: it is anchored at its bottom edge, so a picture
        // 400 high puts p 200 above the centre. The captions start one screen width to the right
        // and left and meet at p, one standing on it, the other hanging below.
        const engine::Vec2 p(centre.x, centre.y + bg->getContentSize().height / 2);
        if (engine::Sprite* mega = engine::Sprite::create("LevelRomanHoliday/roman_mega.png")) {
            mega->setAnchorPoint({0.5f, 0.0f});
            mega->setPosition(p.x + win.width, p.y);
            addChild(mega, 2);
            mega->runAction(engine::Move::to(kZoom, p));
        }
        if (engine::Sprite* label = engine::Sprite::create("LevelRomanHoliday/roman_mega_win.png")) {
            label->setAnchorPoint({0.5f, 1.0f});
            label->setPosition(p.x - win.width, p.y);
            addChild(label, 2);
            label->runAction(engine::Move::to(kZoom, p));
        }
    }
    if (engine::Sprite* flowers = EffectParts::romanFlowers()) addChild(flowers, -1);
}

void ZQBreakSingle::showLayout(const std::string& file, bool spotLights) {
    // Stays 0 if playOnce leaves it alone; the removal is then due without delay.
    float length = 0;
    if (engine::Node* layout = EffectParts::playOnce(file, length)) {
        addChild(layout);
        if (spotLights) EffectParts::runSpotLights(layout);
    }
    EffectParts::after(this, length, [this] { remove(); });
}

void ZQBreakSingle::onOK(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParent();
}

void ZQBreakSingle::remove() { removeFromParentAndCleanup(true); }

void ZQBreakSingle::onEnter() {
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    // Claiming the touch is what lets swallowing work; returning false would pass it on to
    // listeners below.
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    Layer::onEnter();
}

void ZQBreakSingle::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Layer::onExit();
}
