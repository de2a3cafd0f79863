/*
 * Builds the exit dialog from a loaded layout and fills its three panels: rewards on "shadow_2",
 * the wheel on "shadow_1" and offline chips on "shadow_0". ExitRules decides what shows, and the
 * code here applies those decisions to the nodes. The picture must exist before the rows, which
 * hang props and locks on it, and the rows before the sizing, which measures them. After that a
 * one-second timer keeps refreshing the wheel panel. Three of the buttons close the dialog, two of
 * them then posting a notification for the lobby, while "btn_exit" ends the game.
 */
#include "game/lobby/Exitlayer.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Widget.h"
#include "game/economy/ZQProps.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQNotification.h"
#include "game/social/SocialNodes.h"

namespace {
constexpr const char* kFont = "fonts/arial.ttf";
constexpr float kPictureScale = 0.85f;
constexpr float kGap = 10;
const engine::Color4B kWhite{255, 255, 255, 255};
const engine::Color4B kYellow{255, 245, 0, 255};

// The anchor is the bottom right corner, so a label's position gives its right edge and longer
// text grows to the left.
engine::Label* label(const std::string& text, const engine::Color4B& colour, float size = Exitlayer::kFontSize) {
    engine::Label* l = engine::Label::createWithTTF(text, kFont, size);
    l->setTextColor(colour);
    l->setAnchorPoint({1, 0});
    return l;
}

// Looks the name up first, so an empty or unknown frame gives null and the caller can choose a
// substitute.
engine::Sprite* frame(const std::string& name) {
    if (name.empty() || !engine::SpriteFrameCache::instance().getSpriteFrameByName(name)) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(name);
}
} // namespace

// A failed init leaves the only reference here, so release() destroys the layer. On success
// autorelease() hands that reference to the pool, and the caller must add the layer to a parent to
// keep it.
Exitlayer* Exitlayer::create(int wheelCountdown, int offlineChips, const std::vector<SignInRewardRow>& rows) {
    auto* layer = new Exitlayer();
    if (!layer->init(wheelCountdown, offlineChips, rows)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Exitlayer::init(int wheelCountdown, int offlineChips, const std::vector<SignInRewardRow>& rows) {
    if (!ZQLayer::init(LayerExit)) return false;
    countdown_ = wheelCountdown;
    setName("Exitlayer");
    // Nothing below the dialog takes a touch.
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, which is what lets the listener swallow it.
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);

    if (engine::Sprite* back = engine::Sprite::create("dialog_bg.jpg")) {
        back->setAnchorPoint({0, 0});
        addChild(back);
    }
    // The frames go into the cache before makePicture runs, because frame() finds pictures there
    // by name.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kFrames);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;

    // Kept in choice_, since makePicture may change it and addRows reads the result to decide
    // about small props.
    choice_ = ExitRules::choosePicture(rows, [](int level) { return SlotFunction::getLevelPath(level); });
    engine::Node* panel = SlotFunction::seekNodeByName(layout_, "shadow_2");
    if (panel) {
        picture_ = makePicture();
        if (picture_) {
            picture_->setAnchorPoint({0, 0.5f});
            panel->addChild(picture_);
        }
    }
    addRows(rows);
    sizePanel();
    showWheel(ExitRules::wheelAtOpen(countdown_));
    showOffline(offlineChips);
    if (engine::Widget* exit = SocialNodes::pressable(layout_, "btn_exit"))
        exit->addClickEventListener([this](engine::Ref* s) { onOk(s); });
    if (engine::Widget* back = SocialNodes::pressable(layout_, "btn_back"))
        back->addClickEventListener([this](engine::Ref* s) { onNo(s); });

    addChild(layout_);
    schedule([this](float dt) { timeupdate(dt); }, 1.0f, "exit_time");
    return true;
}

// Makes the chosen prop or sprite frame, and falls back to the golds when nothing was chosen or
// the choice gives no node. Only sprite frames get the 0.85 scale; a prop keeps its own.
engine::Node* Exitlayer::makePicture() {
    engine::Node* made = nullptr;
    if (choice_.kind == 4) {
        made = ZQProps::create(choice_.prop);
    } else if (choice_.kind >= 0) {
        made = frame(choice_.name);
        if (made) made->setScale(kPictureScale);
    }
    if (made) return made;
    // The chosen picture cannot be made: the golds stand in.
    choice_.kind = choice_.kind == -1 ? -1 : 0;
    choice_.name = ExitRules::kGolds;
    made = frame(ExitRules::kGolds);
    if (made) made->setScale(kPictureScale);
    return made;
}

// Adds one list item for each row of type 0 to 3, with a white caption and a yellow amount to its
// left. Without "pel_list" nothing is added, not even the props and locks on the picture.
void Exitlayer::addRows(const std::vector<SignInRewardRow>& rows) {
    auto* list = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "pel_list"));
    if (!list) return;
    // Amounts and captions of single-line rows sit at negative x, outside their item, where
    // clipping could cut them off.
    list->setClippingEnabled(false);
    list->setTouchEnabled(false);
    list->setEnabled(false);
    for (const SignInRewardRow& row : rows) {
        if (row.type == 4) {
            // No row: a small prop picture on the main one, unless it is itself a prop.
            if (!picture_ || choice_.kind == 4) continue;
            engine::Node* prop = ZQProps::create(parseIntClamped(row.number));
            if (!prop) continue;
            // The picture's unscaled size is the right measure, because the prop becomes its child
            // and takes on its scale as well.
            const engine::Size room = picture_->getContentSize();
            const engine::Size own = SlotFunction::getScaleSize(prop);
            // The prop fits in a quarter of the picture each way, keeping its proportions. In a
            // 400 by 200 picture a 100 by 100 prop gets the smaller of 1 and 0.5, so it is halved.
            // An empty size would divide by zero and keeps its scale.
            if (own.width > 0 && own.height > 0)
                prop->setScale(prop->getScaleX() *
                               std::min(room.width / 4 / own.width, room.height / 4 / own.height));
            prop->setAnchorPoint({0, 0});
            prop->setPosition(0, 0);
            picture_->addChild(prop);
            continue;
        }
        if (row.type < 0 || row.type > 3) continue;
        engine::Layout* item = engine::Layout::create();
        engine::Label* amount = nullptr;
        engine::Label* top = nullptr;  // the caption the amount stands beside
        float height = 0;
        if (row.type == 0 || row.type == 1) {
            top = label(row.type == 0 ? "CHIPS" : "FREE SPIN", kWhite);
            height = top->getContentSize().height;
            amount = label(row.type == 0 ? SlotFunction::convertStrShot(row.number, true) : row.other, kYellow);
            // The caption's right edge is at 0, so a caption 120 wide puts the amount's right edge
            // at -130.
            amount->setPosition(-top->getContentSize().width - kGap, 0);
        } else {
            // Two caption lines with their right edges aligned: "low" starts at the origin and
            // "top" ends at its width, one line higher. With low 140 by 40 and top 80 wide, the
            // amount ends at 140 - 80 - 10 = 50, at height 40.
            engine::Label* low = label(row.type == 2 ? "machine" : "LOTTERY", kWhite);
            top = label(row.type == 2 ? "slot" : "SCRATCH", kWhite);
            const engine::Size lowSize = low->getContentSize();
            low->setAnchorPoint({0, 0});
            top->setPosition(lowSize.width, lowSize.height);
            item->addChild(low);
            height = lowSize.height + top->getContentSize().height;
            const std::string text =
                row.type == 2 ? JsonData::getInstance()->getName(parseIntClamped(row.number), ZQMData::Multi) : row.number;
            amount = label(text, kYellow, row.type == 3 ? 32 : kFontSize);
            amount->setPosition(top->getPositionX() - top->getContentSize().width - kGap, top->getPositionY());
            if (row.type == 2 && picture_) {
                if (engine::Sprite* lock = engine::Sprite::create("MainSelect/single_lock_icon.png")) {
                    lock->setAnchorPoint({0, 1});
                    // The anchor is the lock's top left corner, so this places it in the picture's
                    // top left corner.
                    lock->setPosition(0, picture_->getContentSize().height);
                    picture_->addChild(lock);
                }
            }
        }
        item->addChild(top);
        item->addChild(amount);
        // The list stacks items by their content size, so the height must cover the caption lines;
        // sizePanel then reads the sum as the inner height.
        item->setContentSize({list->getContentSize().width, height});
        list->pushBackCustomItem(item);
    }
}

// Stretches the list to its full content, since it takes no touches and cannot be scrolled, then
// fits the panel and background around it.
void Exitlayer::sizePanel() {
    engine::Node* panel = SlotFunction::seekNodeByName(layout_, "shadow_2");
    auto* list = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "pel_list"));
    if (!panel || !list) return;
    // Lays out the new items first, so that the inner size read next includes them.
    list->refreshView();
    const engine::Size inner = list->getInnerContainerSize();
    // Must be read before the list is resized, after which the difference is gone. A list of 150
    // with 230 inside gives 80.
    const float excess = inner.height - list->getContentSize().height;
    list->setContentSize({list->getContentSize().width, inner.height});
    // Without a picture the panel keeps its height unless the list needs more.
    const float pictureHeight = picture_ ? SlotFunction::getScaleSize(picture_).height : 0;
    const ExitRules::Sizing s = ExitRules::size(panel->getContentSize().height, pictureHeight, excess);
    panel->setContentSize({panel->getContentSize().width, s.panelHeight});
    if (s.grow > 0)
        if (engine::Node* bg = SlotFunction::seekNodeByName(layout_, "bg9"))
            bg->setContentSize({bg->getContentSize().width, bg->getContentSize().height + s.grow});
    // The picture's anchor is halfway up its left side, so half the final height centres it in the
    // panel.
    if (picture_) picture_->setPosition(kGap, s.panelHeight / 2);
}

// Runs at opening and again each second. It searches inside the panel because "shadow_0" has nodes
// named "txt_value" and "btn_get" too.
void Exitlayer::showWheel(const ExitRules::Wheel& wheel) {
    engine::Node* panel = SlotFunction::seekNodeByName(layout_, "shadow_1");
    if (!panel) return;
    if (engine::Node* value = SlotFunction::seekNodeByName(panel, "txt_value")) {
        SocialNodes::setText(panel, "txt_value", wheel.value);
        value->setVisible(wheel.valueVisible);
    }
    if (engine::Node* finish = SlotFunction::seekNodeByName(panel, "txt_finish")) finish->setVisible(wheel.finishVisible);
    if (engine::Widget* get = SocialNodes::widget(panel, "btn_get")) {
        get->setVisible(wheel.buttonVisible);
        // Touch follows visibility, so a hidden button takes no tap.
        get->setTouchEnabled(wheel.buttonVisible);
        get->addClickEventListener([this](engine::Ref* s) { ClickFreeTurn(s); });
    }
}

// Runs once, from init. The amount appears either as plain text for 0 or on the button, where the
// label and its shadow must carry the same text.
void Exitlayer::showOffline(int chips) {
    engine::Node* panel = SlotFunction::seekNodeByName(layout_, "shadow_0");
    if (!panel) return;
    const ExitRules::Offline o = ExitRules::offline(chips);
    if (engine::Node* value = SlotFunction::seekNodeByName(panel, "txt_value")) {
        SocialNodes::setText(panel, "txt_value", o.text);
        value->setVisible(o.valueVisible);
    }
    if (engine::Widget* get = SocialNodes::widget(panel, "btn_get")) {
        get->setVisible(o.buttonVisible);
        get->setTouchEnabled(o.buttonVisible);
        if (o.buttonVisible) {
            SocialNodes::setText(get, "txt_btn_lbl", o.text);
            SocialNodes::setText(get, "txt_btn_lbl_shadow", o.text);
            get->addClickEventListener([this](engine::Ref* s) { ClickOffline(s); });
        }
    }
}

// A running countdown stops at 0: from 2 it goes to 1, then 0, where the spin button appears and
// stays.
void Exitlayer::timeupdate(float) {
    countdown_ = ExitRules::tick(countdown_);
    showWheel(ExitRules::wheelAfterTick(countdown_));
}

void Exitlayer::remove() {
    // The parent may hold the last reference, so this one keeps the layer alive until
    // removeFromParent returns.
    engine::RefPtr<Exitlayer> hold(this);
    removeFromParent();
}

void Exitlayer::onOk(engine::Ref*) { GameScene::GameEnd(); }

void Exitlayer::onNo(engine::Ref*) { remove(); }

void Exitlayer::OnReturnCallback() { onNo(this); }

// The dialog leaves before the notification goes out, so receivers act without it on screen. The
// layer may be destroyed once remove() returns, so no member may be used after it.
void Exitlayer::ClickFreeTurn(engine::Ref*) {
    remove();
    ZQNotification::post("N_TOFURIT", engine::BoxedBool::create(true));
}

void Exitlayer::ClickOffline(engine::Ref*) {
    remove();
    ZQNotification::post("N_TOOFFLINE");
}
