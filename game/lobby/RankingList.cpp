/*
 * Shows one ranking at a time by refilling the same layout items from each reply. The first load
 * and each press of a kind button go through request(), which carries a tag along so that the
 * reply handler can pick the matching icon. The handler takes down the loading overlay, turns
 * failures into dialogs and otherwise writes the rows through fillRow(). A click on a picture
 * opens that player's panel, and the dialog callbacks lead back to the lobby; both travel as
 * notifications. init() has to load the layout before it sends the first request.
 */
#include "game/lobby/RankingList.h"

#include <vector>

#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/LobbyScreens.h"
#include "game/lobby/RankingRows.h"
#include "game/social/SocialNodes.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/Loading.h"
#include "game/ui/NetSprite.h"
#include "game/ui/csDialog.h"

namespace {
constexpr const char* kButtons[] = {"btn_chips", "btn_popularity", "btn_gifts"};

// The selected button is disabled as well as redrawn, so the ranking on show cannot be requested
// again from its own button. A null button is ignored, which lets callers pass a failed lookup.
void setSelectedLook(engine::Widget* button, bool selected) {
    if (!button) return;
    button->setEnabled(!selected);
    button->setTouchEnabled(!selected);
    button->setBright(!selected);
}
} // namespace

RankingList::RankingList() {
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
}

RankingList* RankingList::create() { return engine::createAutoreleased<RankingList>(); }

// Reply callbacks hold a plain `this`, so requests are removed under the same key that request()
// gave to link_post; otherwise a late reply could reach a destroyed list.
RankingList::~RankingList() { ZQNetWorking::removeNetresquest(this); }

bool RankingList::init() {
    if (!ZQShowLayer::init()) return false;
    setName("RankingList");
    showBack(true);
    _LoadScene();
    // layout_ is set by _Load(). Without it init() fails before any request goes out.
    if (!layout_) return false;
    bindingDate();
    return true;
}

void RankingList::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return;
    addChild(layout_);
    // The cast gives null when the node is absent or of another type, so later uses of list_ test
    // it. The list stays hidden until a reply brings a "top" array.
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout_, "scrollview_ranking"));
    if (list_) list_->setVisible(false);
    for (const char* name : kButtons)
        if (engine::Widget* button = SocialNodes::widget(layout_, name))
            button->addTouchEventListener(
                [this](engine::Ref* s, engine::Widget::TouchEventType t) { MenuBtnTouchEvent(s, t); });
    // Must agree with the "1", "chips" request in bindingDate(), or the highlighted button and the
    // first list would differ.
    selected_ = "btn_chips";
    setSelectedLook(SocialNodes::widget(layout_, selected_), true);
}

void RankingList::request(const std::string& enterType, const std::string& tag) {
    FormBody body;
    body.add("md5", ZQMData::getInstance()->md5key())
        .add("userCode", ZQMData::getInstance()->userCode)
        .add("enterType", enterType);
    // The callback copies `tag`, because the reference belongs to the caller and may be gone when
    // the reply arrives.
    ZQNetWorking::link_post(this, kPage, body.str(), tag,
                            [this, tag](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r, tag); });
}

void RankingList::bindingDate() {
    request("1", "chips");
    // Removing the old overlay first keeps at most one child under kLoadingTag, which is what the
    // reply handler counts on when it removes it by tag.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.0f)) addChild(overlay, kFirstLoadingZ, kLoadingTag);
}

void RankingList::MenuBtnTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Widget*>(sender);
    if (!button || !layout_) return;
    // A press only plays the sound; the switch waits for Ended, so a touch that is cancelled
    // changes nothing.
    if (type == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    if (type != engine::Widget::TouchEventType::Ended) return;
    // selected_ still names the previous button here. Overwriting it first would leave that button
    // disabled.
    setSelectedLook(SocialNodes::widget(layout_, selected_), false);
    selected_ = button->getName();
    setSelectedLook(button, true);
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(true, 1.5f)) addChild(overlay, kLoadingZ, kLoadingTag);
    // For example "btn_popularity" asks for enterType "2" and tags the reply "popularity".
    const RankingRows::Kind kind = RankingRows::kindOf(selected_);
    request(kind.enterType, kind.tag);
}

void RankingList::onHttpRequestCompleted(engine::HttpResponse* response, const std::string& tag) {
    // Keeps the object alive to the end of the method, even if something called below drops the
    // last other reference.
    engine::RefPtr<RankingList> hold(this);
    // Done before the first return, so the overlay goes away on failure as well as on success.
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    auto ok = [this](engine::Ref* d) { onOK(d); };
    const SocialNodes::ReplyState state = SocialNodes::read(response, doc);
    if (state == SocialNodes::ReplyState::TransportFailed) ZQNetWorking::reportFailure(response, "RankingList");
    // A failure, a bad body and an answer without "code" all leave the list as it was.
    if (state != SocialNodes::ReplyState::Ok) {
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, ok);
        return;
    }
    // A refusal by the server shows its own "msg" and leaves the rows untouched.
    if (!ReplyRead::isSuccess(doc)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::getText(doc, "msg"), kDialogZ, ok);
        return;
    }
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    if (!param || !param->IsArray()) return;
    // One element may carry "top", "thisRankingCode", both or neither; the two parts are handled
    // independently.
    for (const auto& object : param->GetArray()) {
        if (!object.IsObject()) continue;
        const rapidjson::Value* top = ReplyRead::find(object, "top");
        if (top && top->IsArray() && list_) {
            list_->setVisible(true);
            list_->setClippingEnabled(true);
            list_->setClippingType(engine::Layout::ClippingType::Scissor);
            const std::vector<engine::Widget*> items = list_->getItems();
            std::vector<std::string> names;
            for (engine::Widget* item : items) names.push_back(item->getName());
            const int rows = static_cast<int>(top->Size());
            // The result never exceeds the number of names, which equals the number of items, so
            // items[u] below stays in range.
            const int filled = RankingRows::filled(rows, names);
            for (int u = 0; u < filled; ++u) {
                const RankingRows::Row r = RankingRows::row((*top)[static_cast<rapidjson::SizeType>(u)]);
                fillRow(items[u], r.userCode, r.userName, r.amount, r.vipLevel, r.headCode, tag);
            }
            // Visibility follows the reply's length, not `filled`. With 5 rows and 12 items, items
            // 0 to 4 show and 5 to 11 are hidden; with 20 rows all 12 show, even those the loop
            // did not fill.
            for (size_t i = 0; i < items.size(); ++i) items[i]->setVisible(static_cast<int>(i) < rows);
            list_->jumpToTop();
        }
        if (ReplyRead::has(object, "thisRankingCode")) {
            const RankingRows::Own own = RankingRows::own(object);
            engine::Node* row = SlotFunction::seekNodeByName(layout_, "Image_0");
            if (!row) continue;
            const ZQMData* data = ZQMData::getInstance();
            // The player's own row reuses fillRow(), with user and head codes taken from local
            // data since Own does not carry them. Only this row gets its place written to
            // "lbl_no".
            fillRow(row, data->userCode, own.userName, own.amount, own.vipLevel, data->headCode, tag);
            SocialNodes::setText(row, "lbl_no", own.place);
        }
    }
}

void RankingList::fillRow(engine::Node* item, const std::string& userCode, const std::string& userName,
                          const std::string& amount, const std::string& vipLevel, const std::string& headCode,
                          const std::string& tag) {
    if (!item) return;
    SocialNodes::setText(item, "lbl_chips", amount);
    SocialNodes::setText(item, "lbl_name", userName);
    if (auto* icon = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(item, "img_icon"))) {
        const RankingRows::Icon shown = RankingRows::iconOf(tag);
        icon->setTexture(std::string(shown.picture));
        icon->setScale(shown.scale);
    }
    engine::Node* holder = SlotFunction::seekNodeByName(item, "img_pel");
    // Without a holder the row still keeps the texts and icon set above; only the picture is
    // skipped.
    if (!holder) return;
    // The frame is made once per holder and found again by name, so refilling a row does not stack
    // frames or click listeners.
    auto* frame = dynamic_cast<HeadFrame*>(holder->getChildByName("img_frame"));
    if (!frame) {
        frame = HeadFrame::create();
        if (!frame) return;
        frame->setTouchEnabled(true);
        frame->setName("img_frame");
        frame->addClickEventListener([this](engine::Ref* f) { AvatarClick(f); });
        const engine::Size size = holder->getContentSize();
        frame->setContentSize(size);
        frame->setPosition(size.width / 2, size.height / 2);
        holder->addChild(frame, 1);
    }
    // Refreshed on every fill, because a reused frame would otherwise open the panel of the player
    // who held this row before.
    frame->setValueSlot(engine::Value(userCode));
    frame->ChangeHeadFrame(vipLevel, 0);
    auto* face = dynamic_cast<NetSprite*>(frame->getChildByName("img_face"));
    if (!face) {
        face = NetSprite::create();
        if (!face) return;
        face->setName("img_face");
        const engine::Size size = frame->getContentSize();
        // The face is one unit smaller than the frame each way and centred in it: an 80 by 80
        // frame gets a 79 by 79 face at (40, 40). The frame's size must therefore be set first.
        face->setContentSize({size.width - 1, size.height - 1});
        face->setPosition(size.width / 2, size.height / 2);
        frame->addChild(face, 0);
    }
    face->LoadWithNet(headCode, false, NetSprite::Head);
}

// Reads the user code that fillRow() stored in the frame's value slot. Nothing is posted when no
// panel could be made.
void RankingList::AvatarClick(engine::Ref* frame) {
    auto* node = dynamic_cast<engine::Node*>(frame);
    if (!node) return;
    LobbyScreens::Args args;
    args.text = node->getValueSlot().asString();
    args.number = 1;
    if (engine::Node* panel = LobbyScreens::create(LobbyScreens::Screen::UserInfo_Main, args))
        ZQNotification::post("N_MAINADDCHILD", panel);
}

void RankingList::onOK(engine::Ref* dialog) {
    // A listener to the notification may remove this list, so the reference is held until the
    // method returns. Only the dialog is removed here.
    engine::RefPtr<RankingList> hold(this);
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
}

void RankingList::onCancel(engine::Ref*) {
    engine::RefPtr<RankingList> hold(this);
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_lobby"));
    // Unlike onOK(), this removes the list itself, last, while `hold` still keeps it alive.
    removeFromParent();
}
