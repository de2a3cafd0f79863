/*
 * Shows a prompt that ends in exactly one answer, whichever of the tap on the text, the button or
 * the timer comes first. later() and follow() both check answered_, and answer() sets it, stops
 * the timer and sends the choice to the server. The destructor then posts the notification, so it
 * goes out however the node is removed.
 */
#include "game/lobby/act_Attention.h"

#include <rapidjson/document.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/services/Settings.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/wsController.h"
#include "game/social/SocialNodes.h"

act_Attention* act_Attention::create() { return engine::createAutoreleased<act_Attention>(); }

act_Attention::~act_Attention() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

bool act_Attention::init() {
    if (!Node::init()) return false;
    // The timer starts before the layout loads, so a prompt whose layout is missing still answers
    // by itself and goes away.
    engine::Action* wait =
        engine::Sequence::create({engine::Delay::create(kWait), engine::Call::create([this] { later(); })});
    wait->setTag(kWaitTag);
    runAction(wait);
    if (engine::Node* layout = engine::LayoutLoader::loadNode(kLayout)) {
        layout->setPosition(0, 0);
        addChild(layout);
        if (engine::Widget* text = SocialNodes::widget(layout, "txt_later")) {
            text->setTouchEnabled(true);
            text->addClickEventListener([this](engine::Ref*) { later(); });
        }
        if (engine::Widget* like = SocialNodes::pressable(layout, "btn_like"))
            like->addClickEventListener([this](engine::Ref*) { follow(); });
    }
    AppStatistics::send(kShownEvent, "");
    return true;
}

void act_Attention::later() {
    if (answered_) return;
    // removeFromParent() may drop the last reference, and answer() still uses members after it;
    // this reference keeps the node alive until the method returns.
    engine::RefPtr<act_Attention> hold(this);
    AppStatistics::send(kLaterEvent, "");
    removeFromParent();
    answer(kLater);
}

void act_Attention::follow() {
    if (answered_) return;
    engine::RefPtr<act_Attention> hold(this);
    answer(kFollow);
    ZQPlatform::GoToUrl(engine::Settings::get().socialPageUrl());
    AppStatistics::send(kFollowEvent, "");
    removeFromParent();
}

void act_Attention::answer(int prizeNumber) {
    answered_ = true;
    stopActionByTag(kWaitTag);
    rapidjson::Document frame(rapidjson::kObjectType);
    // StringRef stores the pointer without copying, which is fine here because kMessage is a
    // constant that outlives the frame.
    frame.AddMember("WebType", rapidjson::StringRef(kMessage), frame.GetAllocator());
    frame.AddMember("prizeNumber", prizeNumber, frame.GetAllocator());
    wsController::getInstance()->sendMsg(kMessage, frame);
}
