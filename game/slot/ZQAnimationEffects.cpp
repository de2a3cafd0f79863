// The win and feature effects of ZQAnimation: the big-win announcement, the
// five-of-a-kind banner, the multiplier badge, the free-spin banner and its
// prop, the jackpot, the chips prop, the bonus symbols' flight, the free-spin
// light frame and the "vampire" entry into free spins.
//
// A queue step's end ("N_SLOTFINISHCALLBACK", once) runs as an action on this
// node at the effect's time, apart from the pictures, so that a missing
// layout, child, frame or icon skips only its own picture.
#include <cstdio>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/scene/AnimateFrames.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/UILabelParent.h"
#include "game/economy/ZQProps.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/Card.h"
#include "game/slot/EffectParts.h"
#include "game/slot/EffectPlacement.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ZQLbl.h"

namespace {
// The banner has no member pointer: ShowFree, ShowFreeMul and removeFree find it by this name, so
// the name is what marks it as up.
constexpr const char* kFreeLayer = "FreeLayer";
constexpr int kFiveLineTag = 5;
// Timeline frames: the main part plays 0 to 165 and the closing part 170 to 185. At 1/60 s a frame
// that is 2.75 s and then 0.25 s.
constexpr int kJackpotEnd = 165, kJackpotCloseFrom = 170, kJackpotCloseTo = 185;
constexpr float kBadgeShow = 2.5f;   // two pulses of 1 s, then 0.5 s
constexpr float kFreeMulShow = 3.7f; // flight 0.8 s, turn 1.0 s, text 0.7 + 0.7 + 0.5 s
constexpr float kBonusFlight = 1.0f;
// Seconds between one light of the frame and the next; with 12 lights the last one comes on at 11
// * 0.3 = 3.3 s.
constexpr float kLightGap = 0.3f;
constexpr float kToothFrame = 0.1f;
constexpr int kToothFrames = 6;
constexpr int kLights = 12;
const engine::Vec2 kBonusTarget(350, 600);

void stepEnd() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

// Accepts either label type a layout may hold. A null node or another type fails both casts and
// nothing is written, so callers can pass a search result unchecked.
void showText(engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<engine::UILabelParent*>(node)) label->setUILabelString(text);
    else if (auto* plain = dynamic_cast<engine::Label*>(node)) plain->setString(text);
}

engine::Vec2 windowCentre() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return {win.width / 2, win.height / 2};
}

// "name_%d" with a number read as an integer: never a server text.
std::string numbered(const char* pattern, int n) {
    // snprintf cuts the result at 63 characters, so patterns have to stay short enough for their
    // number to fit.
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Collects the frames numbered 0 to count - 1 and skips those the cache lacks, so the animation
// can be shorter than count * delay. Returns null when none is found, which callers must check.
engine::Animation* framesAnimation(const char* pattern, int count, float delay) {
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < count; ++i)
        if (engine::SpriteFrame* f = engine::SpriteFrameCache::instance().getSpriteFrameByName(numbered(pattern, i)))
            frames.push_back(f);
    return frames.empty() ? nullptr : engine::Animation::create(frames, delay, 1);
}
} // namespace

// For steps whose end has nothing else to do; effects that also remove a picture pass
// EffectParts::after their own lambda.
void ZQAnimation::endStepAfter(float seconds) { EffectParts::after(this, seconds, stepEnd); }

// --- big win ---

void ZQAnimation::ShowBigWin() {
    const std::string theme = EffectParts::currentTheme();
    if (theme == JsonData::LevelType_vampire) ZQNotification::post("N_SLOTPANELFIRE");
    ZQSound::getInstance()->playrEffic(effic_BigWin);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Window-sized and centred by its middle, so its lower left corner falls on this node's origin
    // and children can be placed in window coordinates. The reference kept by the closing lambda
    // keeps it valid until it is removed.
    engine::RefPtr<engine::Node> holder(engine::Node::create());
    holder->setContentSize(win);
    holder->setAnchorPoint({0.5f, 0.5f});
    holder->setPosition(windowCentre());
    addChild(holder.get(), -1);
    // Starts as the Roman time, which that theme keeps. The other themes hand it to playOnce, and
    // the value it then holds times the end of the step.
    float length = kRomanBigWin;
    if (theme == JsonData::LevelType_romanholiday) {
        showRomanBigWin(holder.get());
    } else {
        const char* file = theme == JsonData::LevelType_GWTW      ? "LevelGWTW/BigWinLayer.csb"
                           : theme == JsonData::LevelType_Pirates ? "LevelPirates/BIGWIN.csb"
                                                                  : "WINEFFECT/BIGEFFECT.csb";
        if (engine::Node* layout = EffectParts::playOnce(file, length)) {
            holder->addChild(layout);
            if (theme == JsonData::LevelType_GWTW) EffectParts::runSpotLights(layout);
        }
        if (theme == JsonData::LevelType_Pirates)
            ZQNotification::post("N_SLOTUSEREFFECT", engine::BoxedInt::create(3));
    }
    // Runs on this node, not on the holder, so the step ends at its time even when the holder
    // stayed empty.
    EffectParts::after(this, length, [holder] {
        holder->removeFromParent();
        stepEnd();
    });
}

// Builds the announcement from single pictures on one clock: the background grows for 0.6 s, then
// at 1.6 s the label starts two pulses of 1 s and the hidden pictures appear. The last pulse ends
// at 3.6 s, inside the 4.1 s of kRomanBigWin.
void ZQAnimation::showRomanBigWin(engine::Node* holder) {
    const engine::Vec2 centre = windowCentre();
    if (engine::Sprite* bg = engine::Sprite::create("LevelRomanHoliday/roman_bigwin_bg.png")) {
        // Anchored at the middle of its lower edge, so it grows upwards from the window's centre.
        bg->setAnchorPoint({0.5f, 0.0f});
        bg->setPosition(centre);
        bg->setScale(0.1f);
        holder->addChild(bg);
        bg->runAction(engine::Scale::to(0.6f, 1.0f));
        if (engine::Sprite* label = engine::Sprite::create("LevelRomanHoliday/roman_bigwin_label.png")) {
            label->setPosition(bg->getContentSize().width / 2, bg->getContentSize().height / 2);
            // As a child of the background the label grows along with it and needs no opening
            // scale of its own.
            bg->addChild(label);
            // Builds a new action on each call, so the two pulses in the sequence do not share one
            // object.
            auto pulse = [] {
                return engine::Sequence::create({engine::Scale::to(0.5f, 1.2f), engine::Scale::to(0.5f, 1.0f)});
            };
            label->runAction(engine::Sequence::create({engine::Delay::create(1.6f), pulse(), pulse()}));
        }
    }
    std::vector<engine::Node*> later;
    if (engine::Sprite* flowers = EffectParts::romanFlowers()) {
        flowers->setVisible(false);
        holder->addChild(flowers, -1);
        later.push_back(flowers);
    }
    if (engine::Sprite* colour = engine::Sprite::create("LevelRomanHoliday/roman_bigwin_color.png")) {
        colour->setAnchorPoint({0, 0});
        colour->setPosition(0, 0);
        // Source times destination plus destination: the picture brightens what is drawn beneath
        // it, and its black parts change nothing. A value of 0.4 under a source of 0.5 becomes
        // 0.6.
        colour->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
        colour->setVisible(false);
        holder->addChild(colour, -2);
        later.push_back(colour);
    }
    for (engine::Node* n : later)
        n->runAction(engine::Sequence::create({engine::Delay::create(1.6f), engine::Visibility::show()}));
}

// --- five of a kind ---

void ZQAnimation::ShowFiveLine() {
    ZQSound::getInstance()->playrEffic(effic_FiveKind);
    float length = 0;
    engine::RefPtr<engine::Node> banner(EffectParts::playOnce("fiveline.csb", length));
    if (banner) addChild(banner.get(), 1, kFiveLineTag);
    // The lambda owns a reference to the banner, so removing it is still valid if a listener to
    // the step's end has already taken it down. A null banner leaves just the step's end.
    EffectParts::after(this, length, [banner] {
        stepEnd();
        if (banner) banner->removeFromParent();
    });
}

// --- multiplier badge ---

void ZQAnimation::ShowMul(int multiplier) {
    // The badge hangs on the win counter. With no counter there is nothing to place it by, and the
    // step ends at once so that the queue moves on.
    if (!chipLabel_) return stepEnd();
    engine::RefPtr<engine::Node> badge(engine::LayoutLoader::loadNode("LevelGWTW/GWTW_Multiply.csb"));
    if (badge) {
        engine::Node* value = SlotFunction::seekNodeByName(badge.get(), "value");
        if (auto* sprite = dynamic_cast<engine::Sprite*>(value)) {
            const std::string frame = numbered("BONUS_%d.png", multiplier);
            // The frame is looked up first, so a multiplier without a picture leaves the one from
            // the layout in place.
            if (engine::SpriteFrameCache::instance().getSpriteFrameByName(frame)) sprite->setSpriteFrame(frame);
        }
        // The label is a child of this node, so its box is already in the space the badge is
        // placed in. The badge goes to the box's lower right corner, with an anchor worked out
        // from that edge and the badge's width.
        const engine::Rect box = chipLabel_->getBoundingBox();
        badge->setAnchorPoint(EffectPlacement::badgeAnchor(box.getMaxX(), badge->getContentSize().width));
        badge->setPosition(box.getMaxX(), box.getMinY());
        // Needed for the fade below: it runs on the badge's root, and without cascading the
        // pictures inside would keep full opacity.
        badge->setCascadeOpacityEnabled(true);
        addChild(badge.get());
        if (value) {
            auto pulse = [] {
                return engine::Sequence::create({engine::Scale::to(0.5f, 1.1f), engine::Scale::to(0.5f, 1.0f)});
            };
            value->runAction(engine::Sequence::create({pulse(), pulse()}));
        }
        // Waits 2.0 s, as long as the two pulses, then fades for 0.5 s and is gone when the step
        // ends at 2.5 s.
        badge->runAction(engine::Sequence::create({engine::Delay::create(kBadgeShow - 0.5f), engine::Fade::out(0.5f)}));
    }
    EffectParts::after(this, kBadgeShow, [badge] {
        if (badge) badge->removeFromParent();
        stepEnd();
    });
}

// --- free spins ---

bool ZQAnimation::ShowFree(int count) {
    // Creates the banner or, if it is already up, changes its number. The step's end is set here
    // only for a new banner; on true no end is pending from this call.
    ZQSound::getInstance()->playrEffic(effic_FreeSpin);
    engine::Node* banner = getChildByName(kFreeLayer);
    const bool existed = banner != nullptr;
    if (!existed) {
        float length = 0;
        banner = EffectParts::playOnce("FreeShow/FreeLayer.csb", length);
        if (banner) {
            banner->setName(kFreeLayer);
            // Moves the banner up 50 units when a win counter exists.
            if (chipLabel_) banner->setPositionY(banner->getPositionY() + 50);
            addChild(banner, 1);
        }
        // Outside the test for the banner, so the step ends even when the layout could not be
        // loaded.
        endStepAfter(length);
    }
    if (banner) showText(SlotFunction::seekNodeByName(banner, "txt_free"), std::to_string(count));
    return existed;
}

void ZQAnimation::ShowFreeMul(int count, const engine::Vec2& start) {
    engine::Node* banner = getChildByName(kFreeLayer);
    // Works on the banner ShowFree put up; with none the step ends at once.
    if (!banner) return stepEnd();
    endStepAfter(kFreeMulShow);
    engine::Node* props = SlotFunction::seekNodeByName(banner, "PropsNode");
    engine::Node* text = SlotFunction::seekNodeByName(banner, "txt_free");
    if (props && text) {
        if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("GProps/GProps_free.png")) {
            icon->setPosition(props->convertToNodeSpace(start));
            props->addChild(icon);
            // The icon is a child of the props node, so the text's anchor point goes to world
            // space and from there into the props node's space, then 20 units up.
            const engine::Vec2 above = props->convertToNodeSpace(text->convertToWorldSpaceAR({0, 0})) + engine::Vec2(0, 20);
            icon->runAction(engine::Sequence::create(
                {engine::Parallel::create({engine::Move::to(0.8f, above), engine::Scale::to(0.8f, 2.1f)}),
                 engine::Rotate::by(1.0f, 720)}));
        }
    }
    if (text) {
        // The layout's own scale is kept so that the text grows back to it and not to 1.
        const float scale = text->getScale();
        const std::string shown = std::to_string(count);
        // The 1.8 s wait covers the icon's 0.8 s flight and 1.0 s turn. The number changes while
        // the text is at scale 0, so the swap is not seen; the text is back at 3.2 s and stays
        // readable for 0.5 s before the step ends.
        text->runAction(engine::Sequence::create({engine::Delay::create(1.8f), engine::Scale::to(0.7f, 0),
                                                  engine::Call::createWithTarget([shown](engine::Node* t) { showText(t, shown); }),
                                                  engine::Scale::to(0.7f, scale)}));
    }
}

void ZQAnimation::removeFree() {
    engine::Node* banner = getChildByName(kFreeLayer);
    if (!banner) return;
    // The name goes at once although the banner stays for another second. A ShowFree in that
    // second then builds a new banner instead of writing into the one about to be detached.
    banner->setName("");
    banner->runAction(engine::Sequence::create({engine::Delay::create(1.0f), engine::Detach::create()}));
}

// --- jackpot ---

void ZQAnimation::JackPotEffect(int amount) {
    ZQSound::getInstance()->playrEffic(effic_Jackpot1);
    ZQSound::getInstance()->playrEffic(effic_Jackpot2);
    engine::RefPtr<engine::Node> layout(engine::LayoutLoader::loadNode("JackpotAni.csb"));
    engine::RefPtr<engine::Timeline> timeline;
    if (layout) {
        addChild(layout.get());
        timeline = engine::LayoutLoader::loadTimeline("JackpotAni.csb");
        if (timeline) {
            timeline->gotoFrameAndPlay(0, kJackpotEnd, false);
            layout->runAction(timeline.get());
        }
        // An endless turn; it ends when the layout is removed in the closing stage.
        if (engine::Node* light = SlotFunction::seekNodeByName(layout.get(), "cardMap_light"))
            light->runAction(engine::Loop::create(engine::Rotate::by(2.0f, 360)));
        if (auto* value = dynamic_cast<engine::BitmapText*>(SlotFunction::seekNodeByName(layout.get(), "txt_value"))) {
            value->setString("0");
            ZQLbl<engine::BitmapText>(value).setStringRunNub(0, amount, false, 1, -1, 3);
        }
    }
    // Hidden while the jackpot layout is up; the first stage below shows it again with the new
    // total.
    if (chipLabel_) chipLabel_->setVisible(false);
    const float frame = engine::Timeline::kFrameInterval;
    // Two timed stages, both on this node, so they run without a layout too. The captured
    // references keep the layout and the timeline alive between them.
    EffectParts::after(this, kJackpotEnd * frame, [this, layout, timeline, amount, frame] {
        if (chipLabel_) {
            // The jackpot is added to the count's total before ChipsFinish shows it again: a total
            // of 500 and a jackpot of 2000 give 2500. Without a counter label the total is left
            // alone.
            final_ += amount;
            showValue(chipLabel_, final_);
            chipLabel_->setVisible(true);
        }
        if (layout) {
            if (auto* rain = dynamic_cast<engine::ParticleSystem*>(SlotFunction::seekNodeByName(layout.get(), "Particle_rain")))
                rain->stop();
        }
        if (timeline) timeline->gotoFrameAndPlay(kJackpotCloseFrom, kJackpotCloseTo, false);
        // Started inside the first stage, so its 15 frames count from the end of the main part and
        // the layout stays up until its closing frames have played.
        EffectParts::after(this, (kJackpotCloseTo - kJackpotCloseFrom) * frame, [this, layout] {
            ChipsFinish(nullptr);  // no callback: the count's end posts the step's end
            if (layout) layout->removeFromParent();
        });
    });
}

// --- chips prop ---

void ZQAnimation::ShowPropsChipsMul(const engine::Vec2& start) {
    // The effect is placed by the counter's box, so with no counter the step ends at once.
    if (!chipLabel_) return stepEnd();
    const engine::Rect box = chipLabel_->getBoundingBox();
    const int z = chipLabel_->getLocalZOrder();
    const engine::Vec2 from = convertToNodeSpace(start);
    engine::Node* icon = ZQProps::create(0);
    // Without an icon the size is zero, but the target and the times are still worked out, because
    // the flash and the step's end depend on them.
    const engine::Size iconSize = icon ? SlotFunction::getScaleSize(icon) : engine::Size();
    const engine::Vec2 target = EffectPlacement::chipsIconTarget(box, iconSize);
    const float move = EffectPlacement::chipsIconMoveTime(SlotFunction::lengthByP2P(from, target));
    // Matches the icon's sequence: the flight, 1.0 s of rest and 0.5 s of growing. A change to one
    // of these times has to be made in both places.
    const float iconShow = move + 1.0f + 0.5f;
    if (icon) {
        icon->setAnchorPoint({0.5f, 0.5f});
        icon->setPosition(from);
        addChild(icon, z);
        icon->runAction(engine::Sequence::create({engine::Move::to(move, target), engine::Delay::create(1.0f),
                                                  engine::Scale::to(0.5f, 1.2f), engine::Detach::create()}));
    }
    const engine::Vec2 midLeft(box.getMinX(), box.getMidY());
    if (engine::Sprite* flash = engine::Sprite::createWithSpriteFrameName("ef_Chips_mul_0.png")) {
        flash->setVisible(false);
        flash->setAnchorPoint({0.45f, 0.543f});
        // Stretches the flash with the counter's drawn height: a height of 117 gives scale 1, and
        // 234 gives 2.
        flash->setScaleY(chipLabel_->getContentSize().height * chipLabel_->getScaleY() / 117.0f);
        flash->setPosition(midLeft);
        addChild(flash, z + 1);
        if (engine::Animation* loop = framesAnimation("ef_Chips_mul_%d.png", 21, 0.1f))
            flash->runAction(engine::Loop::create(engine::AnimateFrames::create(loop)));
        // Runs beside the frame loop: hidden until the icon is gone, then a 1 s sweep from the
        // counter's left edge to 40 units past its right edge.
        flash->runAction(engine::Sequence::create({engine::Delay::create(iconShow), engine::Visibility::show(),
                                                   engine::Move::to(1.0f, {box.getMaxX() + 40, box.getMidY()}),
                                                   engine::Detach::create()}));
    }
    // Falls in the middle of the sweep, and the flash detaches itself later. With a flight of 0.5
    // s the icon goes at 2.0 s, the step ends at 2.5 s and the flash at 3.0 s.
    endStepAfter(iconShow + 0.5f);
}

// --- bonus symbols ---

void ZQAnimation::ShowBouns(Card* cell) {
    // The copy is added to the parent, not to this node, so the cell's position is converted into
    // the parent's space and kBonusTarget is read in that space too. The cell itself stays where
    // it is.
    engine::Node* table = getParent();
    if (cell && table) {
        if (Card* copy = Card::create()) {
            copy->Replace_card(cell->getCode(), cell->getLengh());
            copy->setAnchorPoint({0.5f, 0.5f});
            copy->setPosition(table->convertToNodeSpace(cell->convertToWorldSpaceAR({0, 0})));
            copy->setScale(1.2f);
            table->addChild(copy, 4);
            // The shrinking and the three turns end at 0.8 s but the move takes 1.0 s, so the copy
            // is detached at about the time the flag is checked.
            copy->runAction(engine::Sequence::create(
                {engine::Parallel::create({engine::Move::to(kBonusFlight, kBonusTarget), engine::Scale::to(0.8f, 0.3f),
                                           engine::Rotate::to(0.8f, 1080)}),
                 engine::Detach::create()}));
        }
    }
    // The flag rule keeps its time even when the copy cannot be drawn.
    EffectParts::after(this, kBonusFlight, [this] {
        // Each symbol has its own timer, and the first to run clears the flag so that the rest
        // return here. With three symbols "N_TOFURIT" is posted once; setBonusShown(true) arms the
        // flag again.
        if (!bonus_) return;
        bonus_ = false;
        ZQNotification::post("N_TOFURIT");
    });
}

// --- free-spin light frame ---

void ZQAnimation::ShowLightEj(engine::Node* row) {
    // An earlier frame is removed first, so repeated calls do not stack star effects.
    if (lightNode_) lightNode_->removeFromParent();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    lightNode_ = engine::Node::create();
    lightNode_->setContentSize(win);
    lightNode_->setAnchorPoint({0, 0});
    addChild(lightNode_);
    if (engine::ParticleBatchNode* batch = engine::ParticleBatchNode::create("effect/particle_star.png", 500)) {
        batch->setContentSize(win);
        lightNode_->addChild(batch);
        // Pairs each emitter with the middle of one window edge, in the order bottom, top, left,
        // right.
        const struct {
            const char* file;
            engine::Vec2 at;
        } emitters[] = {
            {"effect/particle_star_horizontal.plist", {win.width / 2, 0}},
            {"effect/particle_star_horizontal_top.plist", {win.width / 2, win.height}},
            {"effect/particle_star_vertical.plist", {0, win.height / 2}},
            {"effect/particle_star_vertical_right.plist", {win.width, win.height / 2}},
        };
        for (const auto& e : emitters)
            if (engine::ParticleSystem* p = engine::ParticleSystem::create(e.file)) {
                p->setPosition(e.at);
                batch->addChild(p, 0);
            }
    }
    if (!row) return;
    // Puts the row back to its starting state first: a second call would otherwise find places
    // already hidden and an old set of lights still blinking.
    restoreLightRow(row);
    engine::Node* lights = engine::Node::create();
    lights->setName("lightnode");
    row->addChild(lights, 1);
    // Swaps the places for lit pictures one after another. A missing place or picture skips that
    // light, and the others keep their own times because the delay comes from the index.
    for (int i = 0; i < kLights; ++i) {
        engine::Node* place = row->getChildByName(numbered("light_%d", i));
        if (!place) continue;
        engine::Sprite* light = engine::Sprite::create("effect/effect_light.png");
        if (!light) continue;
        light->setName("light");
        light->setVisible(false);
        light->setPosition(place->getPosition());
        light->setScaleX(place->getScaleX());
        light->setScaleY(place->getScaleY());
        lights->addChild(light);
        // Holds the place until its turn comes, up to 3.3 s later, in case the row drops it before
        // then.
        engine::RefPtr<engine::Node> own(place);
        std::vector<engine::FiniteTimeAction*> steps{
            engine::Delay::create(i * kLightGap),
            engine::Call::create([own] { own->setVisible(false); }), engine::Visibility::show()};
        // The last light starts the blinking 0.6 s after it appears, at 3.9 s. The blink runs on
        // the common parent so that the lights fade together, which needs cascading opacity; if
        // the last light is skipped, no blinking starts.
        if (i == kLights - 1) {
            steps.push_back(engine::Delay::create(0.6f));
            steps.push_back(engine::Call::create([lights] {
                lights->setCascadeOpacityEnabled(true);
                lights->runAction(engine::Loop::create(
                    engine::Sequence::create({engine::Fade::out(0.2f), engine::Fade::in(0.2f)})));
            }));
        }
        light->runAction(engine::Sequence::create(steps));
    }
}

// Undoes what ShowLightEj did to the row: removes the lights under their name and shows the places
// they hid. It changes nothing on a row that was not lit. The row must not be null.
void ZQAnimation::restoreLightRow(engine::Node* row) {
    while (engine::Node* old = row->getChildByName("lightnode")) old->removeFromParent();
    for (int i = 0; i < kLights; ++i)
        if (engine::Node* place = row->getChildByName(numbered("light_%d", i))) place->setVisible(true);
}

void ZQAnimation::RemoveFreeRunLbl(engine::Node* row) {
    if (freeRunLabel_) {
        freeRunLabel_->removeFromParent();
        freeRunLabel_ = nullptr;
        freeRunText_ = nullptr;
    }
    // With a null row the places cannot be shown again, but the star frame below is still removed.
    if (row) restoreLightRow(row);
    if (lightNode_) {
        lightNode_->removeFromParent();
        // Cleared because the parent owned the node: ShowLightEj tests this pointer and would
        // otherwise remove a node that may be gone.
        lightNode_ = nullptr;
    }
}

void ZQAnimation::setFreeLabel(const std::string& text) {
    if (freeRunLabel_ && freeRunText_) showText(freeRunText_, text);
}

// --- "vampire" entry into free spins ---

void ZQAnimation::showBloodTooth(std::function<void()> callback) {
    // The sheet is loaded only when its first frame is not cached. The frame is looked up again
    // before the sprite is made, so a failed load costs just the tooth.
    auto& frames = engine::SpriteFrameCache::instance();
    if (!frames.getSpriteFrameByName("vampire_tooth_0.png")) frames.addSpriteFramesWithFile("vampire_tooth.plist");
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Starts with alpha 0, so the red tint is brought in by the fades below and is not there at
    // once.
    engine::LayerColor* red = engine::LayerColor::create({255, 0, 0, 0}, win.width, win.height);
    addChild(red);
    if (frames.getSpriteFrameByName("vampire_tooth_0.png")) {
        if (engine::Sprite* tooth = engine::Sprite::createWithSpriteFrameName("vampire_tooth_0.png")) {
            tooth->setPosition(windowCentre());
            tooth->setScale(4.0f);
            red->addChild(tooth);
            if (engine::Animation* bite = framesAnimation("vampire_tooth_%d.png", kToothFrames, kToothFrame))
                tooth->runAction(engine::AnimateFrames::create(bite));
        }
    }
    // Six frames of 0.1 s make 0.6 s. The tint rises to alpha 178 in 0.45 s and falls to 76 in
    // 0.18 s, so the callback comes at 0.63 s, just after the bite.
    const float length = kToothFrames * kToothFrame;
    // The callback hangs on the red layer and not on the tooth, so it also comes when the tooth is
    // missing. It runs before the layer is detached.
    red->runAction(engine::Sequence::create({engine::Fade::to(0.75f * length, 178), engine::Fade::to(0.3f * length, 76),
                                             engine::Call::create([callback] {
                                                 if (callback) callback();
                                             }),
                                             engine::Detach::create()}));
}
