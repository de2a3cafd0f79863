/*
 * Turns the children of a scroll view into head choices and carries one choice through to the
 * player's data. A numbered picture is posted to the server, and the reply's code is stored in
 * ZQMData. An own picture is left to the host, whose code arrives by notification and starts a
 * download into the picture cache. Both routes share one loading overlay, found by its tag, and
 * the chooser stays open when a route fails. Notification and key handlers live from onEnter to
 * onExit, because their callbacks hold a bare pointer to the layer.
 */
#include "game/social/SelectHead.h"

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Image.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/Loading.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"

using SocialNodes::ReplyState;

// For the names "a", "img_add", "b" with only picture 2 present, the slots are Unbound 1, Custom 0
// and Head 2: "img_add" takes no number, while the missing picture 1 still uses its own.
std::vector<SelectHead::Slot> SelectHead::numberHeads(const std::vector<std::string>& childNames,
                                                      const std::function<bool(int)>& pictureExists) {
    std::vector<Slot> out;
    int number = 1;
    for (const std::string& name : childNames) {
        Slot slot;
        if (name == "img_add") {
            slot.kind = Slot::Kind::Custom;
        } else {
            slot.number = number;
            slot.kind = pictureExists && pictureExists(number) ? Slot::Kind::Head : Slot::Kind::Unbound;
            ++number;
        }
        // One slot per name in the same order, so init() can use a child's index for its slot.
        out.push_back(slot);
    }
    return out;
}

// Number 3 gives "head/head_3.png". init() uses this name both to test for the picture and to load
// it, so the two cannot drift apart.
std::string SelectHead::pictureFile(int number) { return "head/head_" + std::to_string(number) + ".png"; }

SelectHead* SelectHead::create() { return engine::createAutoreleased<SelectHead>(); }

SelectHead::~SelectHead() { unregister(); }

// Runs from onExit() and again from the destructor, so it has to stay harmless when repeated. The
// destructor call covers a layer that is destroyed without having been entered.
void SelectHead::unregister() {
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

// Only a failed base or a missing layout makes this fail. Without "scroll_head" the child list
// stays empty and the close button is still wired.
bool SelectHead::init() {
    if (!Layer::init()) return false;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    engine::Node* scroll = SlotFunction::seekNodeByName(layout_, "scroll_head");
    std::vector<engine::Node*> children;
    if (auto* view = dynamic_cast<engine::ScrollView*>(scroll)) children = view->getChildren();
    else if (scroll) children = scroll->getChildren();
    std::vector<std::string> names;
    // Children that are not widgets are named too: they keep the indexes of both lists equal and
    // use up a number, though the loop below skips them.
    for (engine::Node* c : children) names.push_back(c->getName());
    const std::vector<Slot> slots = numberHeads(
        names, [](int n) { return engine::FileUtils::instance().fileExists(pictureFile(n)); });
    for (size_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<engine::Widget*>(children[i]);
        if (!widget) continue;
        if (slots[i].kind == Slot::Kind::Custom) {
            widget->setTouchEnabled(true);
            widget->addClickEventListener([this](engine::Ref* s) { faceCustom(s); });
        } else if (slots[i].kind == Slot::Kind::Head) {
            // Only a Button gets the picture loaded here; another kind of widget keeps its look
            // from the layout but can still be chosen.
            if (auto* button = dynamic_cast<engine::Button*>(widget)) button->loadTextureNormal(pictureFile(slots[i].number));
            // The tag carries the picture number to BtnTouchEvent(), which posts it, so it must
            // not be reused for anything else.
            widget->setTag(slots[i].number);
            widget->setTouchEnabled(true);
            widget->addTouchEventListener(
                [this](engine::Ref* s, engine::Widget::TouchEventType t) { BtnTouchEvent(s, t); });
        }
    }
    if (engine::Widget* close = SocialNodes::widget(layout_, "btn_close")) {
        close->setTouchEnabled(true);
        close->addTouchEventListener(
            [this](engine::Ref* s, engine::Widget::TouchEventType t) { ClosetouchEvent(s, t); });
    }
    return true;
}

void SelectHead::onEnter() {
    Layer::onEnter();
    ZQNotification::add(this, [this](engine::Ref* code) { downloadHead(code); }, "N_CHANGEHEADBYNET");
    if (GameScene* root = GameScene::getInstance()) root->AddKeyListener(this, [this] { ReturnClose(); });
}

void SelectHead::onExit() {
    unregister();
    // Done here and not in close(), so a UserInfo_Main parent gets the call however the layer
    // leaves the scene.
    if (auto* panel = dynamic_cast<UserInfo_Main*>(getParent())) panel->setCSLayerVisit(true);
    Layer::onExit();
}

void SelectHead::close() { removeFromParent(); }

// Answers the key listener. closable_ holds back this path only; the close button and a finished
// choice call close() directly.
void SelectHead::ReturnClose() {
    if (closable_) close();
}

void SelectHead::ClosetouchEvent(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == engine::Widget::TouchEventType::Began) ZQSound::getInstance()->playrEffic(effic_Button);
    if (type == engine::Widget::TouchEventType::Ended) close();
}

void SelectHead::BtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    if (type == engine::Widget::TouchEventType::Began) {
        // Stopping the sound first makes quick taps restart it.
        ZQSound::getInstance()->stopEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (type != engine::Widget::TouchEventType::Ended || !button) return;
    // An overlay from an earlier tap goes first, so one removal by tag in the reply handler is
    // enough.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.0f)) addChild(overlay, kLoadingZ, kLoadingTag);
    ZQNetWorking::link_post(this, SocialRequests::kBaseInfo, SocialRequests::headPicture(button->getTag()), kRequestTag,
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void SelectHead::onHttpRequestCompleted(engine::HttpResponse* response) {
    // close() can drop the last reference to the layer while this method is still running; the
    // hold keeps it alive to the end.
    engine::RefPtr<SelectHead> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const ReplyState state = SocialNodes::read(response, doc);
    // Only a transport failure is counted in the statistics. Any other unusable reply just ends
    // the wait.
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, "SelectHead");
    if (state != ReplyState::Ok) return;
    if (!ReplyRead::isSuccess(doc)) {
        if (csDialog* dialog = csDialog::create(DialogTips)) {
            dialog->setText(ReplyRead::msg(doc));
            dialog->setOkCallBack([this](engine::Ref* d) { onOK(d); });
            dialog->setCloseCallBack([this](engine::Ref* d) { onOK(d); });
            addChild(dialog, kDialogZ);
        }
        return;
    }
    ZQMData* data = ZQMData::getInstance();
    bool headChanged = false;
    for (const auto& element : ReplyRead::httpParam(doc).GetArray()) {
        // The present balance is the fallback for an amount that cannot be read.
        if (const rapidjson::Value* money = ReplyRead::find(element, "totalMoney"))
            data->updateMoney(ReplyRead::asInt(money, data->money));
        // If several elements carry a code, the last one wins. A reply with money but no code
        // updates the balance and leaves the chooser open.
        if (const rapidjson::Value* code = ReplyRead::find(element, "touxiangCode")) {
            data->headCode = ReplyRead::asText(code);
            headChanged = true;
        }
    }
    // Every element applied: one post and one close.
    if (!headChanged) return;
    ZQNotification::post("NSETHEAD", engine::BoxedString::create(data->headCode));
    close();
}

// No overlay is shown while the host is picking; the wait becomes visible once downloadHead()
// accepts a code.
void SelectHead::faceCustom(engine::Ref*) { ZQPlatform::ChangeHead(ZQMData::getInstance()->userCode.c_str()); }

void SelectHead::downloadHead(engine::Ref* codeText) {
    auto* text = dynamic_cast<engine::BoxedString*>(codeText);
    const std::string code = text ? text->getValue() : std::string();
    // The code names a cache file and a server path: only a server picture's code may.
    if (NetSprite::classify(code) != NetSprite::CodeKind::Server) {
        engine::log("SelectHead: the host's head code is not a picture code; ignored");
        return;
    }
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.0f)) addChild(overlay, kLoadingZ, kLoadingTag);
    // Stored before the download starts, because the "NSETHEAD" posted after it carries no code
    // and listeners have to look here.
    ZQMData::getInstance()->headCode = code;
    // The callback takes its own copy of the code, since the local string is gone when the answer
    // arrives.
    ZQNetWorking::link_get(
        this, "TXImag/" + code + ".jpeg", code,
        [this, code](engine::HttpClient*, engine::HttpResponse* r) { onDownHttpRequestCompleted(code, r); },
        kDownloadTimeout);
}

void SelectHead::onDownHttpRequestCompleted(const std::string& code, engine::HttpResponse* response) {
    engine::RefPtr<SelectHead> hold(this);
    removeChildByTag(kLoadingTag);
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "SelectHead onDownHttpRequestCompleted");
        return;
    }
    const std::vector<char>& body = response->getResponseData();
    engine::Image image;
    // Decoding comes before storing, so a body that is not an image never reaches the cache, even
    // with a successful status.
    if (body.empty() || !image.decode(reinterpret_cast<const unsigned char*>(body.data()), body.size())) {
        engine::log("SelectHead: the downloaded head picture is not a picture");
        return;
    }
    // Stored before the post, so a listener that reloads the head can find the new picture.
    NetSprite::storeInCache(code, image, body);
    ZQNotification::post("NSETHEAD");
    close();
}

// Serves both the OK and the close button of the refusal dialog; the chooser itself stays open for
// another choice.
void SelectHead::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}
