/*
 * Runs the chest bonus from one server reply. Entering the scene sends the request, onReply stores
 * the win and the balance as text, and only then is the scene with the chests loaded. The first
 * tap locks the chests and starts the count-up, whose callback applies the balance and closes the
 * game. Failures lead to a dialog or straight to close(), so these paths too end in the
 * destructor, which posts the notification the table waits for.
 */
#include "game/slot/bonus/BonusGame.h"

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/WheelModel.h"
#include "game/ui/csDialog.h"

BonusGame* BonusGame::create(const std::string& bet, const std::string& lines) {
    auto* game = new BonusGame();
    // A failed init still runs the destructor through release(), so the finish notification goes
    // out although the caller gets null.
    if (!game->init(bet, lines)) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool BonusGame::init(const std::string& bet, const std::string& lines) {
    if (!ZQShowLayer::init()) return false;
    bet_ = bet;
    lines_ = lines;
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
    return true;
}

BonusGame::~BonusGame() {
    ZQNetWorking::removeNetresquest(this);
    // A presentation step of the table: however the game went, the table goes on.
    ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void BonusGame::onEnter() {
    ZQShowLayer::onEnter();
    // A node can enter more than once; the flag keeps a later entry from sending a second request.
    if (requested_) return;
    requested_ = true;
    link();
}

void BonusGame::onExit() {
    // The reply callback captures a bare this, so the request is withdrawn on leaving and once
    // more in the destructor.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void BonusGame::link() {
    if (Loading* busy = Loading::create(false, 1.5f)) {
        busy->setTag(kBusyTag);
        addChild(busy, kBusyZ);
    }
    // The wheel's spin request: the same page, keys and order.
    const WheelModel::Request r = WheelModel::forPlayer(false, bet_, lines_);
    ZQNetWorking::link_post(
        this, WheelModel::kPage, WheelModel::linkBody(r, true), kTag,
        [this](engine::HttpClient*, engine::HttpResponse* response) { onReply(response); },
        ZQNetWorking::kDefaultTimeout);
}

void BonusGame::onReply(engine::HttpResponse* response) {
    // Closing below can drop the last outside reference; this one keeps the members valid until
    // the function returns.
    engine::RefPtr<BonusGame> hold(this);
    while (getChildByTag(kBusyTag)) removeChildByTag(kBusyTag);
    rapidjson::Document reply;
    // A null response counts as a failed transfer with an empty body.
    const WheelModel::Failure failure =
        WheelModel::classify(response && response->isSucceed(),
                             response ? response->getResponseData() : std::vector<char>(), reply);
    if (failure == WheelModel::Failure::Transport) ZQNetWorking::reportFailure(response, "BonusGame onEnter");
    // A success without elements still shows the chests, on a win of 0.
    const bool success = failure == WheelModel::Failure::None ||
                         (failure == WheelModel::Failure::NoCode && reply.IsObject() && ReplyRead::isSuccess(reply));
    if (!success) return showFailure(ReplyRead::msg(reply), failure == WheelModel::Failure::Code);
    // Later elements overwrite earlier ones: winMoney of 100 and then 250 leaves 250. If none
    // carries the key, win_ keeps its initial "0".
    for (const auto& e : ReplyRead::httpParam(reply).GetArray()) {
        if (!e.IsObject()) continue;
        if (ReplyRead::has(e, "totalMoney")) {
            balance_ = ReplyRead::getText(e, "totalMoney");
            balanceSent_ = true;
        }
        if (ReplyRead::has(e, "winMoney")) win_ = ReplyRead::getText(e, "winMoney");
    }
    _LoadScene();
    if (chests_ == 0) {
        // Nothing to tap would keep the table waiting for ever.
        engine::log("BonusGame: no chest in %s", kLayout);
        close();
    }
}

void BonusGame::showFailure(const std::string& text, bool tips) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(WheelModel::kDialogConnectionLost));
    // Without the dialog there is no OK button to leave by, so the game ends at once.
    if (!dialog) return close();
    if (tips) dialog->setText(text);
    dialog->setOkCallBack([this](engine::Ref*) { onClose(this); });
    addChild(dialog, kDialogZ);
}

void BonusGame::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    // Leaves chests_ at 0, which onReply takes as the sign to close.
    if (!layout_) {
        engine::log("BonusGame: layout missing: %s", kLayout);
        return;
    }
    addChild(layout_);
    for (int i = 0; i < kChests; ++i) {
        auto* chest = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, "Btn_" + std::to_string(i)));
        // A missing chest is skipped and not counted; one that is found is enough to play.
        if (!chest) continue;
        ++chests_;
        chest->setZoomScale(-0.1f);
        chest->setPressedActionEnabled(true);
        chest->addClickEventListener([this](engine::Ref* sender) { btnClick(sender); });
    }
}

void BonusGame::btnClick(engine::Ref* chest) {
    if (opened_) return;
    auto* button = dynamic_cast<engine::Widget*>(chest);
    if (!button) return;
    // Set only once the sender proves to be a widget, so a bad sender does not use up the single
    // opening.
    opened_ = true;
    ShowOpen(button);
    auto* count = new ZQAnimation();
    // The chests are already locked here, so a counter that fails to start must go straight to the
    // payout step or nothing would close the game.
    if (!count->init()) {
        count->release();
        return getChipsCallBack(nullptr);
    }
    count->autorelease();
    count->setTag(kCountTag);
    addChild(count, kCountZ);
    const int win = parseIntClamped(win_);
    count->ShowGetMoney(win, win, false, [this](engine::Ref* sender) { getChipsCallBack(sender); },
                        ZQAnimation::kChipFont, {ZQAnimation::kCounterX, ZQAnimation::kCounterY}, 1.0f, 0);
}

void BonusGame::ShowOpen(engine::Widget* chest) {
    if (auto* lid = dynamic_cast<engine::Sprite*>(chest->getChildByName("Pirates_bouns"))) lid->setSpriteFrame(kOpenFrame);
    for (int i = 0; i < kChests; ++i)
        if (auto* c = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, "Btn_" + std::to_string(i))))
            c->setEnabled(false);
}

void BonusGame::getChipsCallBack(engine::Ref*) {
    // The server's balance after the bonus, as the wheel applies it at its end.
    if (balanceSent_) ZQMData::getInstance()->money = parseIntClamped(balance_);
    ZQNotification::post("N_SETMONEY");
    onClose(this);
}

void BonusGame::close() {
    // Keeps the object alive through removeFromParent(), so the destructor runs only after that
    // call has returned.
    engine::RefPtr<BonusGame> hold(this);
    removeFromParent();
}
