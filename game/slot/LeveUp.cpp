/*
 * Shows the level-up popup and runs its timing. init loads the layout, fills the reward list and
 * starts the opening animation; when that has run, startTop plays the top part, loops it and arms
 * the automatic close. The close button and the timer both end in Okmenu, which removes the popup
 * once. The destructor posts the finish notification, so whatever waits for it goes on when the
 * popup is destroyed, not when it is merely hidden.
 */
#include "game/slot/LeveUp.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Timeline.h"
#include "game/economy/ZQProps.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "engine/services/BoxedBool.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr float kLightTurnSeconds = 4.0f;

// A sprite frame placed at the centre of its holder, fitted inside it, behind its content.
void putPicture(engine::Node* holder, const std::string& frame) {
    // An unknown frame name leaves the holder as it is, so the row still shows its texts.
    if (!holder || frame.empty() || !engine::SpriteFrameCache::instance().getSpriteFrameByName(frame)) return;
    engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame);
    SlotFunction::ScaleBySizeHold(picture, holder->getContentSize());
    picture->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 0.5f}));
    holder->addChild(picture, -1);
}
} // namespace

LeveUp* LeveUp::create(const std::string& level, const rapidjson::Value& rewards) {
    return create(level, rewards, LevelUpRow::Sources::game());
}

LeveUp* LeveUp::create(const std::string& level, const rapidjson::Value& rewards, const LevelUpRow::Sources& sources) {
    return engine::createAutoreleased<LeveUp>(level, rewards, sources);
}

// Posting from the destructor covers a close by button, by timer and by the parent being torn down
// alike.
LeveUp::~LeveUp() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

bool LeveUp::init(const std::string& level, const rapidjson::Value& rewards, const LevelUpRow::Sources& sources) {
    if (!Layer::init()) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    // Without the button in the layout, the popup still goes by its timer.
    if (engine::Widget* close = SocialNodes::pressable(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref* sender) { Okmenu(sender); });
    SocialNodes::setText(layout, "txt_level", level);
    // With these factors the light adds itself times the background to the background: 0.5 over
    // 0.4 gives 0.6. Black parts of the picture therefore change nothing.
    if (auto* light = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(layout, "LevelUp_light")))
        light->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
    if (engine::Node* light = SlotFunction::seekNodeByName(layout, "LevelUp_light"))
        light->runAction(engine::Loop::create(engine::Rotate::by(kLightTurnSeconds, 360)));

    float length = 0;
    if (engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(kLayout)) {
        length = timeline->getDurationInSeconds();
        timeline->gotoFrameAndPlay(0, timeline->getDuration(), false);
        layout->runAction(timeline);
    }
    // When the timeline is missing, length stays 0 and startTop still runs. It has to, because it
    // is what arms the automatic close.
    runAction(engine::Sequence::create({engine::Delay::create(length), engine::Call::create([this] { startTop(); })}));

    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "rew_list"));
    // addRow pushes into list_ without checking it, so the list must be tested here.
    if (list_ && rewards.IsArray()) {
        // An entry that yields no row is skipped, and the others are still shown.
        for (const auto& entry : rewards.GetArray())
            if (auto row = LevelUpRow::make(entry, sources)) addRow(*row);
    }
    if (list_) {
        list_->refreshView();
        std::vector<float> widths;
        for (engine::Node* item : list_->getItems()) widths.push_back(item->getContentSize().width);
        const engine::Size size = list_->getContentSize();
        // Done after the rows are in, because the width is fitted to the items' widths; the height
        // is kept.
        list_->setContentSize({LevelUpRow::fitListWidth(widths, size.width), size.height});
    }
    return true;
}

// Turns one reward into a list item: the texts and the picture go into the loaded content, while a
// prop icon and the link's click belong to the item around it. A row whose layout gives no item is
// left out.
void LeveUp::addRow(const LevelUpRow& row) {
    engine::Node* content = nullptr;
    engine::Widget* item = SocialNodes::row(row.layout, content);
    if (!item) return;
    putPicture(SlotFunction::seekNodeByName(content, "node_content"), row.picture);
    if (row.detail) SocialNodes::setText(content, "txt_detail", *row.detail);
    SocialNodes::setText(content, "txt_value", row.value);
    if (row.showsPropIcon) ZQNotification::post("N_SETPROPICONVISIT", engine::BoxedBool::create(true));
    if (row.propType) {
        // An unknown prop type has no icon: the row keeps its texts.
        if (engine::Node* icon = ZQProps::create(*row.propType)) {
            const engine::Size size = item->getContentSize();
            icon->setAnchorPoint({0.5f, 0.5f});
            icon->setPosition({size.width / 2, size.height / 2});
            // The icon is fitted to 80 percent of the item: a 200 x 100 item leaves it a box of
            // 160 x 80.
            SlotFunction::ScaleBySizeHold(icon, {size.width * 0.8f, size.height * 0.8f});
            item->addChild(icon);
        }
    }
    if (row.link > 0) {
        // The level is copied because the row is gone by the time the item is clicked; the
        // listener must not hold a reference to it.
        const int level = row.link;
        item->setTouchEnabled(true);
        item->addClickEventListener([this, level](engine::Ref* sender) { toLevel(sender, level); });
    }
    list_->pushBackCustomItem(item);
}

// Plays the top's frames 0 to 85 once, then loops 85 to 145 and starts the 8 s countdown. If the
// node or its timeline is missing, the same waits still run, so the popup closes on time without
// the animation.
void LeveUp::startTop() {
    engine::Node* top = SlotFunction::seekNodeByName(this, "LevelUp_Top");
    engine::Timeline* timeline = top ? engine::LayoutLoader::loadTimeline(kTopLayout) : nullptr;
    if (timeline) {
        timeline->gotoFrameAndPlay(0, kTopFrames, false);
        top->runAction(timeline);
    }
    // The callback fires 85 frames later, so it holds its own reference; the pointer stays valid
    // even if the node has let go of the timeline by then.
    engine::RefPtr<engine::Timeline> held(timeline);
    runAction(engine::Sequence::create(
        {engine::Delay::create(kTopFrames * engine::Timeline::kFrameInterval), engine::Call::create([this, held] {
             if (held) held->gotoFrameAndPlay(kTopFrames, kTopLoopEnd, true);
             engine::Action* close = engine::Sequence::create(
                 {engine::Delay::create(kStaySeconds), engine::Call::create([this] { Okmenu(nullptr); })});
             // The tag lets Okmenu find and cancel this countdown when the button is pressed
             // first.
             close->setTag(kAutoCloseTag);
             runAction(close);
         })}));
}

void LeveUp::Okmenu(engine::Ref*) {
    // A second call, such as a click and the timer close together, would otherwise play the sound
    // and remove the popup twice.
    if (closed_) return;
    closed_ = true;
    stopActionByTag(kAutoCloseTag);
    ZQSound::getInstance()->playrEffic(effic_Button);
    // This must stay the last statement: dropping the parent's reference can destroy the popup,
    // and no member may be touched afterwards.
    removeFromParentAndCleanup(true);
}

void LeveUp::toLevel(engine::Ref*, int level) {
    engine::RefPtr<LeveUp> hold(this);  // the switch may take the table, and this popup, with it
    if (GameScene* scene = GameScene::getInstance()) scene->swithToGameLoad(level, "-1", ZQMData::Multi);
}

void LeveUp::onEnter() {
    Layer::onEnter();
    auto* touches = engine::TouchListener::create();
    // Claiming a touch and swallowing it keeps it from listeners behind the popup, so the table
    // cannot be played through it.
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    ZQSound::getInstance()->playrEffic(effic_LevelUp);
}

void LeveUp::onExit() {
    // Pairs with the listener added in onEnter; without it, leaving and entering again would stack
    // a second one.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Layer::onExit();
}
