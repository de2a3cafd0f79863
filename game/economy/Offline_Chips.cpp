/*
 * Runs a two-step exchange with one server page: the first answer brings the amount and the second
 * one credits it. init sends the first request, and the layout is loaded only when a usable answer
 * arrives, so a failed start shows just a dialog. A tap on the button leads through collect to the
 * second request, whose answer starts a chain of animations ending in landed. Both answers pass
 * through readReply, which decides whether there is anything to process. The state shared between
 * the steps is amount_, collected_ and the overlay under kCollectTag.
 */
#include "game/economy/Offline_Chips.h"

#include "engine/net/HttpResponse.h"
#include "engine/services/BoxedBool.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/social/SocialNodes.h"
#include "game/ui/csDialog.h"

namespace {
constexpr const char* kTag = "init";
constexpr float kCollectOverlayDelay = 1.5f;
const engine::Vec2 kCountPoint{360, 580};
} // namespace

// init already sends a request, so a popup destroyed without ever entering a scene still has to
// withdraw it; onExit would not have run.
Offline_Chips::~Offline_Chips() { ZQNetWorking::removeNetresquest(this); }

void Offline_Chips::onExit() {
    // The reply handlers hold a bare this, so requests are withdrawn as soon as the popup leaves
    // the scene.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

bool Offline_Chips::init() {
    if (!ZQShowLayer::init()) return false;
    link();
    return true;
}

void Offline_Chips::post(int type, bool collecting) {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key()).add("type", type);
    // Both requests use the same page and tag; the captured flag alone decides which handler gets
    // the answer.
    auto handler = [this, collecting](engine::HttpClient* c, engine::HttpResponse* r) {
        if (collecting) onHttpRequestCompleted(c, r);
        else onEnterHttpRequestCompleted(c, r);
    };
    ZQNetWorking::link_post(this, kPage, body.str(), kTag, handler, ZQNetWorking::kDefaultTimeout);
}

void Offline_Chips::link() { post(0, false); }

void Offline_Chips::_Load() {
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    // layout_ then stays null, and setTotalMoney returns without touching anything.
    if (!layout) return;
    layout_ = layout;
    addChild(layout);
    if (engine::Widget* button = SocialNodes::pressable(layout, "Offline_btn"))
        button->addClickEventListener([this](engine::Ref* s) { collect(s); });
}

void Offline_Chips::setTotalMoney(int amount) {
    if (!layout_) return;
    engine::Node* text = SlotFunction::seekNodeByName(layout_, "txt_chips");
    SocialNodes::setText(layout_, "txt_chips", SlotFunction::convertEnNub(amount));
    engine::Node* icon = SlotFunction::seekNodeByName(layout_, "ZQChips");
    if (!text || !icon) return;
    // Finds the middle of the number's left edge in the coordinates of the icon's parent, after
    // the text is set, since its width can move that edge. With the edge at x 300 and an icon 40
    // wide, the icon goes to x 260.
    const engine::Vec2 edge = SlotFunction::convertPointToParentOf(text, {0, 0.5f}, icon);
    icon->setPosition(edge.x - SlotFunction::getScaleSize(icon).width, edge.y);
}

void Offline_Chips::showDialog(int type, const std::string& text) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(type));
    if (!dialog) return;
    // The text is used for DialogTips alone; the connection dialog is asked for with an empty one.
    if (type == DialogTips) dialog->setText(text);
    dialog->setOkCallBack([this](engine::Ref* d) {
        // Keeps the popup alive until onClose has returned, even if closing drops its last
        // reference.
        engine::RefPtr<Offline_Chips> hold(this);
        static_cast<engine::Node*>(d)->removeFromParent();
        onClose(this);
    });
    addChild(dialog, kDialogZ);
}

bool Offline_Chips::readReply(engine::HttpResponse* response, rapidjson::Document& reply, bool collecting) {
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "Offline_Chips");
        showDialog(DialogConnectionLost, "");
        return false;
    }
    const bool parsed = ReplyRead::parse(reply, response->getResponseData());
    const bool envelope = parsed && reply.IsObject() && ReplyRead::has(reply, "code");
    if (!envelope) {
        // A collect answer without "code" leaves the popup ready for another tap;
        // the first answer must not leave the busy overlay up for good.
        if (collecting && parsed) return false;
        showDialog(DialogConnectionLost, "");
        return false;
    }
    // A refusal and a success without "param" end the same way, with the server's message. Once
    // this check is passed, both callers read "param" without testing for it again.
    if (!ReplyRead::isSuccess(reply) || !ReplyRead::has(reply, "param")) {
        showDialog(DialogTips, ReplyRead::msg(reply));
        return false;
    }
    return true;
}

void Offline_Chips::onEnterHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    rapidjson::Document reply;
    if (!readReply(response, reply, false)) return;
    // This has to come before the loop: setTotalMoney writes into the layout and does nothing
    // while layout_ is null.
    _LoadScene();
    for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
        if (ReplyRead::has(element, "totalMoney"))
            ZQMData::getInstance()->updateMoney(ReplyRead::getInt(element, "totalMoney"));
        if (ReplyRead::has(element, "offlineMoney")) {
            amount_ = ReplyRead::getInt(element, "offlineMoney");
            setTotalMoney(amount_);
        }
    }
}

void Offline_Chips::collect(engine::Ref*) {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
    // Once credited, the popup closes when the coins land.
    if (collected_ || getChildByTag(kCollectTag)) return;
    // With nothing to credit no request is sent, and the popup goes at once.
    if (amount_ == 0) {
        removeFromParent();
        return;
    }
    // The overlay doubles as a lock: while a child with kCollectTag exists, the check above turns
    // further taps away. The answer handler removes it first, whatever the outcome, so a failed
    // collect can be tapped again.
    if (Loading* overlay = Loading::create(false, kCollectOverlayDelay)) addChild(overlay, kOverlayZ, kCollectTag);
    post(1, true);
}

void Offline_Chips::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (engine::Node* overlay = getChildByTag(kCollectTag)) overlay->removeFromParent();
    rapidjson::Document reply;
    if (!readReply(response, reply, true)) return;
    // Each path through the body returns, so only the first element counts. An empty array credits
    // nothing and leaves the popup open.
    for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
        if (!ReplyRead::has(element, "totalMoney")) {
            onClose(this);
            return;
        }
        ZQNotification::post("N_HIDEFREECHIPS", engine::BoxedBool::create(false));
        auto* effects = new ZQAnimation();
        if (!effects->init()) {
            effects->release();
            // Without the effects there is nothing to wait for, so the balance is set and the
            // popup closes right away.
            landed(ReplyRead::getInt(element, "totalMoney"));
            return;
        }
        effects->autorelease();
        addChild(effects, kOverlayZ);
        // Read into a local that the callbacks copy, because reply no longer exists when the coins
        // land.
        const int total = ReplyRead::getInt(element, "totalMoney");
        // The effects are this popup's child: the count calls back on them while they live.
        effects->ShowGetMoney(100000, ReplyRead::getInt(element, "offlineMoney"), false,
                              [this, effects, total](engine::Ref*) {
                                  effects->Gold_Fly(0.3f, CustomsScene::Point_Money, 0.4f,
                                                [this, total](engine::Ref*) { landed(total); });
                              },
                              "nub1.fnt", kCountPoint, 1.0f, 0);
        // With amount_ at 0 alone, the next tap would remove the popup in the middle of the
        // animation; collect tests collected_ first and ignores the tap.
        amount_ = 0;
        collected_ = true;
        return;
    }
}

void Offline_Chips::landed(int total) {
    ZQMData::getInstance()->updateMoney(total);
    onClose(this);
}
