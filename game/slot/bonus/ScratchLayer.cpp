/*
 * Shows the scratch panel: jackpot, price, last winner and the button that buys a card. Opening it
 * requests the figures, and the reply fills the labels and the shared jackpot and price in
 * ZQMData. ScratchCard reads that price when it charges and calls back here to refresh the labels
 * or block the button. The ways out all meet in close, which takes a card still on the panel with
 * it.
 */
#include "game/slot/bonus/ScratchLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/net/HttpResponse.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/slot/bonus/ScratchCard.h"
#include "game/ui/Loading.h"
#include "game/ui/NetSprite.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"

namespace {
// A null node or one that is not a label is ignored, so names absent from the layout need no check
// by callers.
void showText(engine::Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<engine::UILabelParent*>(label)) l->setUILabelString(text);
}
} // namespace

ScratchLayer* ScratchLayer::create(engine::MenuItem*) { return engine::createAutoreleased<ScratchLayer>(); }

bool ScratchLayer::init() {
    if (!Layer::init()) return false;
    Wishing();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), win.width, win.height), -1);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (layout_) {
        addChild(layout_);
        auto find = [this](const char* name) { return SlotFunction::seekNodeByName(layout_, name); };
        jackpot_ = find("lbl_Progressive");
        winningNumber_ = find("albl_WinningNumber");
        lastWinName_ = find("lbl_lastWinName");
        lastPrize_ = find("lbl_lastJaskPot");
        cost_ = find("lbl_Cost");
        buy_ = dynamic_cast<engine::Widget*>(find("btn_buy"));
        if (buy_)
            buy_->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Began) {
                    // Stopping the sound before playing it keeps quick presses from stacking
                    // copies of it.
                    ZQSound::getInstance()->stopEffic(effic_Button);
                    ZQSound::getInstance()->playrEffic(effic_Button);
                } else if (type == engine::Widget::TouchEventType::Ended) {
                    buyCard();
                }
            });
        if (auto* close = dynamic_cast<engine::Widget*>(find("btn_close")))
            close->addClickEventListener([this](engine::Ref* s) { closeBtn(s); });
        // Shows the jackpot already held in ZQMData until the reply brings a newer one.
        updateEnterMoney();
        showText(cost_, "0");
        showText(winningNumber_, "0");
        if (engine::Node* holder = find("pel_head")) {
            head_ = NetSprite::create();
            if (head_) {
                head_->setAnchorPoint({0, 0});
                head_->setPosition(0, 0);
                head_->setContentSize(holder->getContentSize());
                holder->addChild(head_);
            }
        }
    }
    return true;
}

ScratchLayer::~ScratchLayer() {
    // The pending request's callback captures this panel, so it has to be dropped before the
    // memory goes.
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

void ScratchLayer::onEnter() {
    Layer::onEnter();
    auto* listener = engine::TouchListener::create();
    // Swallowing keeps touches from reaching what lies behind the panel.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    listener->onTouchEnded = [this](engine::Touch* t) {
        const engine::Vec2 start = t->getStartLocation(), end = t->getLocation();
        // Start and end are compared so that a scratching drag which happens to finish in the
        // closing zones does not count as a tap.
        const bool tap = std::fabs(end.x - start.x) <= kTapSlop && std::fabs(end.y - start.y) <= kTapSlop;
        if (tap && (end.y > kCloseAbove || end.y < kCloseBelow)) close();
    };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    // Registered under this panel as the key, which is how onExit and the destructor take it off
    // again.
    if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, [this] { close(); });
}

void ScratchLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
    Layer::onExit();
}

void ScratchLayer::close() { removeFromParentAndCleanup(true); }
void ScratchLayer::onOK(engine::Ref*) { close(); }
void ScratchLayer::closeBtn(engine::Ref*) { close(); }

void ScratchLayer::Wishing() {
    if (Loading* busy = Loading::create(false, 1.5f)) addChild(busy, kBusyZ, kBusyTag);
    ZQMData* data = ZQMData::getInstance();
    ZQNetWorking::link_post(
        this, ScratchModel::kPage, ScratchModel::body(data->userCode, data->md5key(), ScratchModel::kPanelData),
        ScratchModel::kTag, [this](engine::HttpClient*, engine::HttpResponse* response) { onReply(response); },
        ZQNetWorking::kDefaultTimeout);
}

void ScratchLayer::onReply(engine::HttpResponse* response) {
    // Both the failure path and a dialog that cannot be made may lead to close, so the reference
    // keeps the panel alive until the method returns.
    engine::RefPtr<ScratchLayer> hold(this);
    removeChildByTag(kBusyTag);
    rapidjson::Document reply;
    const ScratchModel::Failure failure = ScratchModel::classify(
        response && response->isSucceed(), response ? response->getResponseData() : std::vector<char>(), reply);
    if (failure == ScratchModel::Failure::Transport) ZQNetWorking::reportFailure(response, "ScratchLayer");
    if (failure != ScratchModel::Failure::None) {
        if (!addDialog(this, ScratchModel::panelDialog(failure, reply), [this](engine::Ref* s) { onOK(s); })) close();
        return;
    }
    ScratchModel::Panel panel;
    ScratchModel::foldPanel(panel, reply);
    // Stored before the refresh, because updateEnterMoney takes the amount from ZQMData and not
    // from the reply.
    ZQMData::getInstance()->scratchJackpot = std::to_string(panel.jackpot);
    updateEnterMoney();
    showText(winningNumber_, panel.winCode);
    if (panel.hasPrice) setRuchangMoney(std::to_string(panel.price));
    showText(lastWinName_, panel.lastWinName);
    showNumber(lastPrize_, panel.lastPrize);
    // The head code reaches a file only through the picture's own check.
    if (head_ && !panel.lastHead.empty()) head_->LoadWithNet(panel.lastHead, true, NetSprite::Head);
    panelData_ = true;
}

void ScratchLayer::showNumber(engine::Node* label, long long value) {
    auto* text = dynamic_cast<engine::UILabelParent*>(label);
    // Checked before the call because both callbacks below use the label without testing it.
    if (!text) return;
    ZQLblCore::setStringNub(
        label, std::to_string(value), -1, true, [text](const std::string& s) { text->setUILabelString(s); },
        [label] { return label->getContentSize(); });
}

void ScratchLayer::setRuchangMoney(const std::string& price) {
    // Kept as text for the next purchase: ScratchCard::onReply parses it with amountOf to find
    // what to take off the header.
    ZQMData::getInstance()->scratchPrice = price;
    showText(cost_, price);
}

void ScratchLayer::updateEnterMoney() {
    showNumber(jackpot_, ScratchModel::amountOf(ZQMData::getInstance()->scratchJackpot));
}

// Returns null when the dialog cannot be made, and callers then close themselves, since no button
// would be there to do it. The tag is what ScratchCard::onOK later reads to tell the dialogs
// apart. The text is applied for DialogTips alone.
csDialog* ScratchLayer::addDialog(engine::Node* host, const ScratchModel::Dialog& d,
                                  std::function<void(engine::Ref*)> ok) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(d.type));
    if (!dialog) return nullptr;
    if (d.type == DialogTips) dialog->setText(d.text);
    dialog->setTag(d.tag);
    dialog->setOkCallBack(std::move(ok));
    host->addChild(dialog, kDialogZ);
    return dialog;
}

// The card calls this with false on entering and true on leaving, so one card at a time can be
// bought through the button.
void ScratchLayer::setBtnBuyEnable(bool on) {
    if (buy_) buy_->setEnabled(on);
}

// Creating the card already sends the purchase, so this must run once per intended buy. The height
// is set before addChild because the card's onEnter reads it for the slide; set later, the slide
// would run at the old height.
void ScratchLayer::buyCard() {
    if (ScratchCard* card = ScratchCard::create()) {
        card->setPositionY(kCardY);
        addChild(card, kCardZ);
    }
}
