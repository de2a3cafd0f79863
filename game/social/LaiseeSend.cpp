/*
 * Shows an offer with a yes and a close button and sends one request on yes. _Load starts a tagged
 * close timer, which YES stops in favour of the loading overlay's own timeout. The answer's code
 * decides between closing as sent, showing a message and closing silently. sent_ carries the
 * success from onWSMessage to onExit, which posts the notice as the layer leaves the stage.
 */
#include "game/social/LaiseeSend.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/csDialog.h"

LaiseeSend::LaiseeSend() {
    setIntoActionByType(ActionMoveInBottom);
    setOutActionByType(ActionMoveOutTop);
}

LaiseeSend* LaiseeSend::create(const std::string& level, const std::string& bet, const std::string& line) {
    return engine::createAutoreleased<LaiseeSend>(level, bet, line);
}

LaiseeSend::~LaiseeSend() {
    wsController::getInstance()->removeClient(this);
    ZQNotification::post("N_SLOTFINISHCALLBACK");
}

bool LaiseeSend::init(const std::string& level, const std::string& bet, const std::string& line) {
    if (!ZQShowLayer::init()) return false;
    level_ = level;
    bet_ = bet;
    line_ = line;
    showBack(true);
    wsController::getInstance()->setClient(wsController::ws_SendRedPage, this);
    _LoadScene();
    return true;
}

void LaiseeSend::_Load() {
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (layout) {
        addChild(layout);
        if (engine::Widget* yes = SocialNodes::pressable(layout, "btn_yes"))
            yes->addClickEventListener([this](engine::Ref* s) { YES(s); });
        if (engine::Widget* close = SocialNodes::pressable(layout, "btn_close"))
            close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    }
    // Set up outside the layout check, so the offer also goes away when its layout could not be
    // loaded.
    engine::Action* close = engine::Sequence::create(
        {engine::Delay::create(kShowTime), engine::Call::create([this] { onClose(nullptr); })});
    close->setTag(kCloseTag);
    runAction(close);
}

void LaiseeSend::onExit() {
    // Posted once, and only for a send the server confirmed.
    if (sent_) {
        sent_ = false;
        ZQNotification::post("N_GIVETOUSER", engine::BoxedString::create("self,all,0,0"));
    }
    wsController::getInstance()->removeClient(this);
    ZQShowLayer::onExit();
}

void LaiseeSend::YES(engine::Ref*) {
    // The overlay marks a pending request, so a second press cannot send another.
    if (!isOpen() || getChildByTag(kLoadingTag)) return;
    // Without this the 10 s timer could close the offer while the answer is still awaited.
    stopActionByTag(kCloseTag);
    SocialNodes::busy(this, kDialogZ, kLoadingTag, "", SocialRequests::kAnswerWait, [this] {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, [this](engine::Ref*) { onClose(nullptr); });
    });
    link();
}

void LaiseeSend::link() {
    wsController::getInstance()->sendMsg(wsController::ws_SendRedPage, SocialRequests::sendRedPage());
}

void LaiseeSend::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_SendRedPage) return;
    engine::RefPtr<LaiseeSend> hold(this);
    removeChildByTag(kLoadingTag);
    if (!document.IsObject() || !ReplyRead::has(document, "code")) return;
    const std::string code = ReplyRead::code(document);
    if (code == "0001") {
        // Must be set before closing, because closing takes the layer off the stage and onExit
        // reads the flag there.
        sent_ = true;
        onClose(nullptr);
    } else if (code == "0002") {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(document), kDialogZ,
                            [this](engine::Ref*) { onClose(nullptr); });
    } else {
        // Other codes close without a message, and with sent_ still false no notice is posted.
        onClose(nullptr);
    }
}

void LaiseeSend::onClose(engine::Ref*) {
    if (!isOpen()) return;
    // Closing and removing may release the layer, so it is held until both calls are done.
    engine::RefPtr<LaiseeSend> hold(this);
    ZQShowLayer::onClose(nullptr);
    removethis();
}

void LaiseeSend::onOK(engine::Ref* dialog) { onTouchout(dialog); }
void LaiseeSend::onCancel(engine::Ref* dialog) { onTouchout(dialog); }
