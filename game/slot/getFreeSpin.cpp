/*
 * Shows who shared free spins and sends the claim for them while it loads. create() and init()
 * store the head code and name, then _Load() fills the layout, sends the claim frame and starts
 * the auto-close timer. Touch and timer meet in onOK(). The destructor posts the notification that
 * lets the next request go on, unless onExit() saw the popup leave while still open.
 */
#include "game/slot/getFreeSpin.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/wsController.h"
#include "game/ui/NetSprite.h"

getFreeSpin* getFreeSpin::create(const std::string& headCode, const std::string& name) {
    auto* popup = new getFreeSpin();
    if (!popup->init(headCode, name)) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool getFreeSpin::init(const std::string& headCode, const std::string& name) {
    if (!ZQShowLayer::initWithColor(engine::Color4B(0, 0, 0, 128))) return false;
    // Both strings must be in place before _LoadScene(), since _Load() reads them for the label
    // and the head picture.
    headCode_ = headCode;
    name_ = name;
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
    _LoadScene();
    return true;
}

getFreeSpin::~getFreeSpin() {
    // Posted from the destructor, so every way of closing reaches it, and so does a failed init,
    // where create() releases the popup.
    if (!wentWithHost_) ZQNotification::post("N_EFFECTCALLBACK");
}

void getFreeSpin::onExit() {
    // Leaving the stage while showing means the table goes, and its wall with it.
    if (isOpen()) wentWithHost_ = true;
    ZQShowLayer::onExit();
}

void getFreeSpin::_Load() {
    // Without its layout the claim still goes and the popup still closes.
    if (engine::Node* layout = engine::LayoutLoader::loadNode(kLayout)) {
        addChild(layout);
        if (auto* text = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(layout, "txt_name")))
            text->setUILabelString(name_);
        if (auto* confirm = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout, "btn_confirm"))) {
            confirm->addClickEventListener([this](engine::Ref*) { onOK(this); });
            // The button stays hidden; a touch on the popup reaches onOK() through
            // onShowTouchEnd() instead.
            confirm->setVisible(false);
        }
        if (engine::Node* holder = SlotFunction::seekNodeByName(layout, "pel_head")) {
            head_ = NetSprite::create();
            if (head_) {
                head_->LoadWithNet(headCode_, true, NetSprite::Head);
                // Size of the holder and anchor at its lower left corner make the picture cover
                // the holder exactly.
                head_->setContentSize(holder->getContentSize());
                head_->setAnchorPoint({0, 0});
                head_->setPosition(0, 0);
                holder->addChild(head_);
            }
        }
    } else {
        engine::log("getFreeSpin: layout missing: %s", kLayout);
    }
    rapidjson::Document frame;
    frame.SetObject();
    frame.AddMember("WebType", rapidjson::Value(wsController::ws_SendGetFreeSpin, frame.GetAllocator()),
                    frame.GetAllocator());
    wsController::getInstance()->sendMsg(wsController::ws_SendGetFreeSpin, frame);
    engine::Action* autoClose = engine::Sequence::create(
        {engine::Delay::create(kAutoClose), engine::Call::create([this] { onOK(this); })});
    // The tag lets onOK() stop the timer when a touch comes first.
    autoClose->setTag(kAutoCloseTag);
    runAction(autoClose);
}

void getFreeSpin::onOK(engine::Ref*) {
    // Without this the pending timer could call onOK() a second time on a popup that is already
    // closing.
    stopActionByTag(kAutoCloseTag);
    onClose(this);
}
