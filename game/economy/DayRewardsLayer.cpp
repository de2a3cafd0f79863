/*
 * Asks the server for the player's free-chip offers during init, fills the rows from the reply and
 * sends a claim when a row button is tapped. For the share, week and name buttons the state stored
 * on the button decides whether a tap claims, starts the action needed first or does nothing.
 * Claims go through post, which hands an action tag on to onActionCompleted; the tag selects the
 * row to update and the prize text to fall back on. The network callbacks capture this, so pending
 * requests are removed both on exit and in the destructor.
 */
#include "game/economy/DayRewardsLayer.h"

#include "engine/net/HttpResponse.h"
#include "engine/services/BoxedString.h"
#include "engine/services/Settings.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/economy/everyDay.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/WechatShare.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/PetName.h"
#include "game/ui/Loading.h"
#include "game/ui/ZQDialog.h"

using engine::Node;
using engine::Widget;

namespace {
// Each list row, its button and the action tag that pays it.
struct Row {
    const char* row;
    const char* button;
    const char* tag;
};
constexpr Row kNickname{"nickname", "btn_name", "PetName"};
constexpr Row kSupply{"supply", "btn_supply", "benefit"};
// "sharefree" is the tag of the claim. The share that comes before it is posted as "share", which
// has no Row.
constexpr Row kShare{"dailyshare", "btn_share", "sharefree"};
constexpr int kEveryDayParent = 1;
constexpr int kReplyFontSize = 30;
constexpr const char* kScreen = "DayRewardsLayer";

// Accepts a null root so that lookups can be nested: setRowText searches inside a row that may
// already be gone.
Node* find(Node* root, const std::string& name) { return root ? SlotFunction::seekNodeByName(root, name) : nullptr; }

// Any text but "1" and "2", an empty one included, counts as ready to receive.
int stateText(const std::string& text) {
    if (text == "1") return DayRewardsLayer::StateDone;
    if (text == "2") return DayRewardsLayer::StateAction;
    return DayRewardsLayer::StateReady;
}

// The signed body of the pages that pay the player: signature, then user code.
FormBody signedBody() {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("md5", data->md5key()).add("userCode", data->userCode);
    return body;
}
} // namespace

DayRewardsLayer* DayRewardsLayer::create() { return engine::createAutoreleased<DayRewardsLayer>(); }

// Covers a layer destroyed without having been in a running scene, where onExit would not have
// run.
DayRewardsLayer::~DayRewardsLayer() { ZQNetWorking::removeNetresquest(this); }

bool DayRewardsLayer::init() {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
    // Goes out before the layout is loaded. Row updates need layout_, since find returns null
    // without it, so they take effect only for a reply handled after _LoadScene.
    ZQNetWorking::link_post(this, kListPage, signedBody().str(), kListTag,
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onListCompleted(r); });
    _LoadScene();
    // _Load sets layout_, so it must have run by now; a layout that failed to load makes init
    // fail.
    return layout_ != nullptr;
}

void DayRewardsLayer::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return;
    addChild(layout_);
    list_ = dynamic_cast<engine::ListView*>(find(layout_, "List_content"));
    // One table gives each button the same touch setup and click sound, so a further button needs
    // only an entry and a handler. A name the layout lacks is skipped.
    const struct {
        const char* name;
        void (DayRewardsLayer::*handler)(engine::Ref*);
    } buttons[] = {{"btn_daily", &DayRewardsLayer::onDaily}, {"btn_supply", &DayRewardsLayer::onSupply},
                   {"btn_share", &DayRewardsLayer::onShare}, {"btn_week", &DayRewardsLayer::onWeek},
                   {"btn_name", &DayRewardsLayer::onName},   {"btn_qq", &DayRewardsLayer::onQQ}};
    for (const auto& b : buttons) {
        Widget* w = getButton(b.name);
        if (!w) continue;
        w->setTouchEnabled(true);
        // Copied out because b refers into a table that is gone when _Load returns, while the
        // listener stays.
        auto handler = b.handler;
        w->addClickEventListener([this, handler](engine::Ref* s) {
            ZQSound::getInstance()->playrEffic(effic_Button);
            (this->*handler)(s);
        });
    }
}

void DayRewardsLayer::onExit() {
    // The callbacks hold a plain this, so they are cut off before the layer leaves the scene.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

Widget* DayRewardsLayer::getButton(const std::string& name) const {
    return dynamic_cast<Widget*>(find(layout_, name));
}

int DayRewardsLayer::stateOf(const Widget* button) {
    // An unset slot reads as ready. btn_week depends on this: the list reply gives it no state, so
    // its first tap goes straight to the claim.
    if (!button || button->getValueSlot().isNull()) return StateReady;
    return button->getValueSlot().asInt();
}

void DayRewardsLayer::setState(Widget* button, int state) {
    if (button) button->setValueSlot(engine::Value(state));
}

void DayRewardsLayer::applyState(const char* row, const char* button, int state) {
    Node* rowNode = find(layout_, row);
    // A done row has been removed from the layout, so a later call for it ends here.
    if (!rowNode) return;
    setState(getButton(button), state);
    if (state == StateDone) {
        auto* item = dynamic_cast<Widget*>(rowNode);
        // A row that is an item of the list leaves through removeItem, so that the list's own
        // record of items stays in step. A row outside the list, or a layout without one, takes
        // the plain removal.
        if (list_ && item && list_->getIndex(item) >= 0) list_->removeItem(list_->getIndex(item));
        else rowNode->removeFromParent();
        return;
    }
    // StateAction leaves the icon as it is; only a row ready to receive gets the receive icon.
    if (state == StateReady)
        if (auto* icon = dynamic_cast<engine::ImageView*>(find(rowNode, "img_icon"))) icon->loadTexture(kReceiveIcon);
}

void DayRewardsLayer::setRowText(const char* row, const char* label, const std::string& text) {
    if (auto* t = dynamic_cast<engine::Text*>(find(find(layout_, row), label))) t->setString(text);
}

void DayRewardsLayer::onListCompleted(engine::HttpResponse* response) {
    rapidjson::Document doc;
    if (!ZQNetWorking::readReply(response, doc, kScreen)) return;
    if (!ReplyRead::isSuccess(doc)) {
        showReply(ReplyRead::msg(doc));
        return;
    }
    for (const rapidjson::Value& e : ReplyRead::httpParam(doc).GetArray()) {
        // Stored by action tag as well as shown, because onActionCompleted uses the text when a
        // claim's reply has no message.
        prizes_[kNickname.tag] = ReplyRead::getText(e, "userNamePrize");
        prizes_[kSupply.tag] = ReplyRead::getText(e, "serverreliefMoney");
        prizes_[kShare.tag] = ReplyRead::getText(e, "sharePrize");
        setRowText(kNickname.row, "lbl_prize", prizes_[kNickname.tag]);
        setRowText(kSupply.row, "lbl_prize", prizes_[kSupply.tag]);
        setRowText(kSupply.row, "lbl_progress", ReplyRead::getText(e, "reliefCount"));
        setRowText(kShare.row, "lbl_prize", prizes_[kShare.tag]);
        // States come after the texts: a done row is removed, and its labels could no longer be
        // found.
        applyState(kNickname.row, kNickname.button, stateText(ReplyRead::getText(e, "userNameType")));
        // The relief row has no action state: "1" removes it, anything else leaves it ready.
        applyState(kSupply.row, kSupply.button,
                   ReplyRead::getText(e, "isgetreliefMoney") == "1" ? StateDone : StateReady);
        applyState(kShare.row, kShare.button, stateText(ReplyRead::getText(e, "shareType")));
    }
}

void DayRewardsLayer::post(const std::string& page, const std::string& body, const std::string& tag) {
    // Clearing the old overlay first keeps at most one under kBusyTag, so the single removal in
    // onActionCompleted is enough.
    removeChildByTag(kBusyTag);
    if (Loading* busy = Loading::create(true, 1.5f)) addChild(busy, kBusyZ, kBusyTag);
    // The tag is captured by value, since the reply comes after post has returned and its string
    // reference is no longer valid.
    ZQNetWorking::link_post(this, page, body, tag, [this, tag](engine::HttpClient*, engine::HttpResponse* r) {
        onActionCompleted(tag, r);
    });
}

void DayRewardsLayer::onDaily(engine::Ref*) {
    everyDay* day = everyDay::create(kEveryDayParent);
    // The list is hidden only once the panel exists, because the panel's leave callback is what
    // shows it again.
    if (!day) return;
    if (list_) list_->setVisible(false);
    day->setLeaveCallback([this] { showList(); });
    addChild(day, kSignInZ);
}

void DayRewardsLayer::showList() {
    if (list_) list_->setVisible(true);
}

void DayRewardsLayer::onSupply(engine::Ref*) {
    ZQMData* data = ZQMData::getInstance();
    // No state is checked here, as a relief row is either ready or already removed.
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key());
    post("getReliefMoney.asp", body.str(), kSupply.tag);
}

void DayRewardsLayer::onShare(engine::Ref* sender) {
    // Sharing takes two steps. In StateAction the tap shares, through WechatShare when GetIsShare
    // says so and otherwise by posting "share.asp"; a successful "share" reply turns the row to
    // StateReady. The next tap then claims under "sharefree", whose reply removes the row.
    const int state = stateOf(dynamic_cast<Widget*>(sender));
    if (state == StateAction) {
        ZQMData* data = ZQMData::getInstance();
        if (data->GetIsShare()) {
            WechatShare::wechatshare(this, data->ReadXMl("shopsharetext"));
            return;
        }
        FormBody body;
        body.add("userCode", data->userCode).add("md5", data->md5key());
        post("share.asp", body.str(), "share");
    } else if (state == StateReady) {
        post("freeMoneyShare.asp", signedBody().str(), kShare.tag);
    }
}

void DayRewardsLayer::onWeek(engine::Ref* sender) {
    const int state = stateOf(dynamic_cast<Widget*>(sender));
    // StateDone matches neither branch, so a tap on a week prize already received sends nothing.
    if (state == StateAction) {
        ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    } else if (state == StateReady) {
        FormBody body = signedBody();
        body.add("weekType", "0");
        post("getWeekPrize.asp", body.str(), "weekOne");
    }
}

void DayRewardsLayer::onName(engine::Ref* sender) {
    const int state = stateOf(dynamic_cast<Widget*>(sender));
    if (state == StateAction) {
        if (PetName* name = PetName::create(false)) addChild(name, kPetNameZ);
    } else if (state == StateReady) {
        // The name is read at the tap, so a name changed while the layer is open goes out as
        // ZQMData then holds it.
        ZQMData* data = ZQMData::getInstance();
        FormBody body;
        body.add("userName", data->userName).add("userCode", data->userCode).add("md5", data->md5key());
        post("nickname.asp", body.str(), kNickname.tag);
    }
}

void DayRewardsLayer::onQQ(engine::Ref*) { ZQPlatform::copy(engine::Settings::get().supportContact()); }

void DayRewardsLayer::onActionCompleted(const std::string& tag, engine::HttpResponse* response) {
    // Comes before the early returns, so the overlay also goes when the reply cannot be read or
    // reports a failure.
    removeChildByTag(kBusyTag);
    rapidjson::Document doc;
    if (!ZQNetWorking::readReply(response, doc, kScreen)) return;
    const std::string msg = ReplyRead::msg(doc);
    // A refused claim leaves row and state untouched, so the same button can be tapped again.
    if (!ReplyRead::isSuccess(doc)) {
        showReply(msg);
        return;
    }
    // A reply without "totalMoney" leaves the balance as it is.
    if (const rapidjson::Value* money = ReplyRead::paramMember(doc, "totalMoney"))
        ZQMData::getInstance()->updateMoney(ReplyRead::asInt(money));
    if (tag == kSupply.tag) {
        setRowText(kSupply.row, "lbl_progress", "0");
        applyState(kSupply.row, kSupply.button, StateDone);
    } else if (tag == "share") {
        applyState(kShare.row, kShare.button, StateReady);
    } else if (tag == kShare.tag) {
        applyState(kShare.row, kShare.button, StateDone);
    } else if (tag == kNickname.tag) {
        applyState(kNickname.row, kNickname.button, StateDone);
    } else if (tag == "weekOne") {
        // The week button has no list row to remove, so it stays visible, marked done and
        // disabled.
        if (Widget* week = getButton("btn_week")) {
            setState(week, StateDone);
            week->setEnabled(false);
        }
    }
    // The server's message comes first. A nickname claim with an empty message shows the
    // "userNamePrize" text kept from the list instead.
    showReply(!msg.empty() ? msg : prizes_[tag]);
}

void DayRewardsLayer::showReply(const std::string& text) {
    // The layer passes itself as the delegate, and its onOK takes the dialog away again.
    ZQDialog* dialog = ZQDialog::create(this, ZQDialogOne, true, false);
    if (!dialog) return;
    dialog->setText(text, kReplyFontSize);
    addChild(dialog, kDialogZ);
}

void DayRewardsLayer::onOK(engine::Ref* dialog) {
    // The cast gives null for anything that is not a node, and then nothing is removed.
    if (auto* node = dynamic_cast<Node*>(dialog)) node->removeFromParent();
}
