/*
 * Shows what a finished lobby wheel won and offers the way back or a paid further spin. The texts
 * are stored before the layout is built, because _Load reads them. A tap on the again button only
 * starts the payment; the N_FRUITAGAIN notice is what asks for a new wheel and closes this layer.
 */
#include "game/slot/bonus/Fruit_End.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/ui/ZQLbl.h"

using engine::Node;

namespace {
// A node that is null or of another type is skipped, so one absent label does not stop the rest
// from being filled in.
void showText(Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<engine::UILabelParent*>(label)) l->setUILabelString(text);
}
} // namespace

Fruit_End* Fruit_End::create(const std::string& win, const std::string& multiplier, const std::string& friends,
                             const std::string& vip, const std::string& productId, bool resultFlag) {
    auto* end = new Fruit_End();
    if (!end->init(win, multiplier, friends, vip, productId, resultFlag)) {
        end->release();
        return nullptr;
    }
    end->autorelease();
    return end;
}

bool Fruit_End::init(const std::string& win, const std::string& multiplier, const std::string& friends,
                     const std::string& vip, const std::string& productId, bool resultFlag) {
    if (!ZQShowLayer::init()) return false;
    win_ = win;
    multiplier_ = multiplier;
    friends_ = friends;
    vip_ = vip;
    productId_ = productId;
    resultFlag_ = resultFlag;
    _LoadScene();
    return true;
}

Fruit_End::~Fruit_End() {
    // The listener was registered with a bare this, so it must not outlast the object.
    ZQNotification::removeAll(this);
    if (resultFlag_) ZQNotification::post("N_SHOWAD");
}

void Fruit_End::_Load() {
    // addShine fetches its stencil from the frame cache by name, so the sheet has to be loaded
    // before it runs.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    Node* layout = engine::LayoutLoader::loadWidget(kLayout);
    if (!layout) return;
    addChild(layout);
    auto find = [layout](const char* name) { return SlotFunction::seekNodeByName(layout, name); };
    engine::Size winSize;
    if (auto* win = dynamic_cast<engine::Text*>(find("lbl_winMoney")))
        winSize = ZQLbl<engine::Text>(win).setStringNub(win_, -1, true);
    if (auto* multi = dynamic_cast<engine::Text*>(find("lbl_getMultiSum")))
        ZQLbl<engine::Text>(multi).setStringNub(multiplier_, 4, true);
    showText(find("lbl_friendNum"), friends_);
    showText(find("lbl_vipLevelNum"), vip_);
    showText(find("lbl_vipLevel"), ZQMData::getInstance()->vipLevel);
    // Half the width of the amount plus a gap of 5 keeps the coin clear of the digits: an amount
    // 200 wide moves it 105 to the left.
    if (Node* coin = find("Image_10")) coin->setPositionX(coin->getPositionX() - winSize.width / 2 - 5);
    if (auto* lobby = dynamic_cast<engine::Widget*>(find("btn_lobby")))
        lobby->addClickEventListener([this](engine::Ref* sender) { lobbyTouch(sender); });
    if (auto* again = dynamic_cast<engine::Widget*>(find("btn_again"))) {
        // Without a product there is nothing to buy.
        if (productId_.empty()) {
            again->setVisible(false);
        } else {
            again->addClickEventListener([this](engine::Ref* sender) { againTouch(sender); });
            addShine(again);
        }
    }
}

// Lays a moving light over the button, cut to the button's outline by a stencil. Only stencil
// pixels with an alpha above 0.6 let the light through. Without a parent or the stencil frame the
// button simply stays plain.
void Fruit_End::addShine(engine::Widget* button) {
    Node* parent = button->getParent();
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(kShineFrame);
    if (!parent || !stencil) return;
    const engine::Size size = button->getContentSize();
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setAlphaThreshold(kShineThreshold);
    // Taking over the button's anchor, size and position makes the clip cover it exactly, and the
    // next higher z draws it on top.
    clip->setAnchorPoint(button->getAnchorPoint());
    clip->setContentSize(size);
    clip->setPosition(button->getPosition());
    stencil->setPosition(size.width / 2, size.height / 2);
    parent->addChild(clip, button->getLocalZOrder() + 1);
    engine::Sprite* light = engine::Sprite::create(kShine);
    if (!light) return;
    const engine::Size lightSize = light->getContentSize();
    // Guards the division by the picture's size. For a button of 200 by 80, a light of 100 by 40
    // is scaled by 2 both ways.
    if (lightSize.width > 0 && lightSize.height > 0)
        light->setScale(size.width / lightSize.width, size.height / lightSize.height);
    light->setAnchorPoint({0, 0});
    // This blend adds the light in proportion to the colour beneath, so bright parts of the button
    // gleam and black stays black.
    light->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
    light->setPosition(0, size.height);
    clip->addChild(light);
    // On a button 80 high the light starts at y 80, just above the clip, slides to 0 in 1.2 s and
    // is put back at 80. Without that reset each relative move would carry it further down.
    light->runAction(engine::Loop::create(engine::Sequence::create(
        {engine::Move::by(kShineSeconds, {0, -size.height}), engine::Place::at({0, size.height})})));
}

void Fruit_End::lobbyTouch(engine::Ref*) {
    engine::RefPtr<Fruit_End> hold(this);
    ZQSound::getInstance()->playrEffic(effic_Button);
    ZQNotification::post("N_SETMONEY");
    onClose(this);
}

void Fruit_End::againTouch(engine::Ref*) {
    // The listener is added once however often the button is tapped, and before the payment
    // starts, so that an early notice is not missed. Each tap still asks for payment, so a
    // purchase that was given up can be tried again.
    if (!waitingForPurchase_) {
        waitingForPurchase_ = true;
        ZQNotification::add(this, &Fruit_End::MSG_FruitAgain, "N_FRUITAGAIN");
    }
    ZQSound::getInstance()->playrEffic(effic_Button);
    if (GameScene* root = GameScene::getInstance()) root->GamePay(productId_, Buytype_FruitAgain, "&AdProp=-1");
}

void Fruit_End::MSG_FruitAgain(engine::Ref*) {
    engine::RefPtr<Fruit_End> hold(this);
    // Listening stops first, so a repeated notice cannot ask for a second wheel.
    ZQNotification::removeAll(this);
    ZQNotification::post("N_TOFURIT");
    onClose(this);
}
