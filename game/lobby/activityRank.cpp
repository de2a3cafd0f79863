/*
 * Shows two lists in one layer, live rooms with a countdown and prizes to collect, and fills each
 * from its own request. A tab tap calls request(); the reply passes through readList(), which
 * switches the tabs and handles errors, and then fillLive() or fillPrizes() builds the rows. Each
 * counted row carries its times in its value slot, where timeUpdate() advances them every second.
 * Requests and the key listener hold a bare pointer to the layer, so unregister() must run before
 * it goes.
 */
#include "game/lobby/activityRank.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/ActivityRules.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using ActivityRules::LiveTimes;
using SocialNodes::ReplyState;

namespace {

// Serves both as the tag of the list requests and as the label of the network warning statistics.
constexpr const char* kScreen = "activityRank";
constexpr const char* kLevelSheet = "MainSelect/level_pictures.plist";
constexpr int kListTimeout = 8;
constexpr int kClaimTimeout = 7;

void clickSound() {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
}

// A row's two times, when it stored both.
bool timesOf(engine::Node* row, LiveTimes& out) {
    // The slot holds a map only after storeTimes() has run on the row; a row that came without
    // times fails here and is left out of the countdown.
    const engine::Value& slot = row->getValueSlot();
    if (slot.getType() != engine::Value::Type::Map) return false;
    const engine::ValueMap& map = slot.asValueMap();
    auto c = map.find("continueTime");
    auto r = map.find("residualTime");
    if (c == map.end() || r == map.end()) return false;
    out.continueTime = c->second.asInt();
    out.residualTime = r->second.asInt();
    return true;
}

void storeTimes(engine::Node* row, const LiveTimes& t) {
    row->setValueSlot(engine::ValueMap{{"continueTime", t.continueTime}, {"residualTime", t.residualTime}});
}

// The row stays in the list with no height, so loops over the items remain valid. timeUpdate()
// reads the zero height as already collapsed, and the caller has to refresh the list for the gap
// to close.
void collapse(engine::Widget* row) {
    row->setContentSize({row->getContentSize().width, 0});
    row->setVisible(false);
}

// The room picture of a level inside a clipping node shaped like `shape`,
// beside it in its parent; as a button entering the room when `onTap` is set.
void roomPicture(engine::Node* shape, int level, std::function<void()> onTap) {
    auto* image = dynamic_cast<engine::ImageView*>(shape);
    engine::Node* parent = shape ? shape->getParent() : nullptr;
    const std::string picture = SlotFunction::getLevelPath(level);
    // Any missing piece leaves the row without a picture: the shape not found or not an image, no
    // parent, or no picture known for the level.
    if (!image || !parent || picture.empty()) return;
    // The stencil uses the same texture as the shape, which may come from a sprite sheet or from a
    // file of its own.
    engine::Sprite* stencil = image->getTextureType() == engine::Widget::TextureResType::Plist
                                  ? engine::Sprite::createWithSpriteFrameName(image->getTextureFile())
                                  : engine::Sprite::create(image->getTextureFile());
    if (!stencil) return;
    const engine::Size size = shape->getContentSize();
    stencil->setAnchorPoint({0.5f, 0.5f});
    stencil->setPosition(size.width / 2, size.height / 2);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setContentSize(size);
    clip->setAnchorPoint(shape->getAnchorPoint());
    clip->setPosition(shape->getPosition());
    // Only stencil pixels with an alpha above one half let the picture through; without the
    // threshold the whole rectangle would.
    clip->setAlphaThreshold(0.5f);
    clip->setName("clip_level");
    parent->addChild(clip, shape->getLocalZOrder() + 1);
    engine::Node* shown = nullptr;
    if (onTap) {
        // The picture is a frame name, so its sheet must already be in the cache; init() loads
        // kLevelSheet before any list is requested.
        engine::Button* button = engine::Button::create(picture, "", "", engine::Widget::TextureResType::Plist);
        if (button) {
            button->setTouchEnabled(true);
            button->addClickEventListener([onTap](engine::Ref*) { onTap(); });
        }
        shown = button;
    } else {
        shown = engine::Sprite::createWithSpriteFrameName(picture);
    }
    if (!shown) return;
    shown->setName("level_picture");
    shown->setAnchorPoint({0.5f, 0.5f});
    shown->setPosition(size.width / 2, size.height / 2);
    const float w = shown->getContentSize().width;
    // Scales by width and lets the clip cut what is too tall: a picture 250 wide in a shape 200
    // wide gets 0.8. The check avoids dividing by a zero width.
    if (w > 0) shown->setScale(size.width / w);
    clip->addChild(shown);
}

} // namespace

activityRank::activityRank() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

activityRank* activityRank::create() { return engine::createAutoreleased<activityRank>(); }

// init() registers the key listener before the layer is in a scene, so a layer dropped without
// ever entering is cleaned up here rather than in onExit().
activityRank::~activityRank() { unregister(); }

// Runs on several ways out, often more than once for the same layer, so whatever is added here
// must bear being repeated.
void activityRank::unregister() {
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

void activityRank::onExit() {
    unregister();
    ZQShowLayer::onExit();
}

bool activityRank::init() {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    root_ = engine::LayoutLoader::loadNode(kLayout);
    // Leaves before the key listener is added, so a failed load has nothing to undo.
    if (!root_) return false;
    // The back key closes once: later presses find the entry gone.
    if (GameScene* scene = GameScene::getInstance())
        scene->AddKeyListener(this, [this] {
            // The flag covers a press that arrives while the first one is still closing the layer.
            if (closing_) return;
            closing_ = true;
            if (GameScene* s = GameScene::getInstance()) s->removeKeyListener(this);
            onClose(nullptr);
        });
    if (engine::Sprite* bg = engine::Sprite::create("dialog_bg.jpg")) {
        bg->setAnchorPoint({0, 0});
        bg->setPosition(0, 0);
        addChild(bg, -1);
    }
    addChild(root_);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kLevelSheet);
    if (engine::Widget* live = SocialNodes::widget(root_, "_live")) {
        live->setTouchEnabled(true);
        live->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { liveShow(s, t); });
    }
    if (engine::Widget* win = SocialNodes::widget(root_, "_winnings")) {
        win->setTouchEnabled(true);
        win->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { winShow(s, t); });
    }
    liveLayer_ = SlotFunction::seekNodeByName(root_, "_live_layer_show");
    prizeLayer_ = SlotFunction::seekNodeByName(root_, "_win_layer_show");
    // The layer and its list share the name: the list is the layer's child.
    auto listIn = [](engine::Node* layer) -> engine::ListView* {
        if (!layer) return nullptr;
        for (engine::Node* c : layer->getChildren())
            if (auto* list = dynamic_cast<engine::ListView*>(c)) return list;
        return dynamic_cast<engine::ListView*>(layer);
    };
    liveList_ = listIn(liveLayer_);
    prizeList_ = listIn(prizeLayer_);
    if (liveList_) liveList_->setClippingEnabled(true);
    if (prizeList_) prizeList_->setClippingEnabled(true);
    if (liveLayer_) liveLayer_->setVisible(true);
    if (prizeLayer_) prizeLayer_->setVisible(false);
    showNoPrize(false);
    if (engine::Widget* close = SocialNodes::widget(root_, "btn_close")) {
        close->setTouchEnabled(true);
        close->addClickEventListener([this](engine::Ref*) {
            // The button is a descendant of this layer, so removing the layer inside the button's
            // callback could destroy both while it runs.
            engine::RefPtr<activityRank> hold(this);
            unregister();
            removeFromParent();
        });
    }
    _LoadScene();
    schedule([this](float dt) { timeUpdate(dt); }, 1.0f, "timeUpdate");
    // Comes last because the reply fills the lists found above. The live tab is thus the first one
    // shown.
    link();
    return true;
}

void activityRank::showNoPrize(bool on) {
    if (engine::Node* n = SlotFunction::seekNodeByName(root_, "_actramk_female_")) n->setVisible(on);
    if (engine::Node* n = SlotFunction::seekNodeByName(root_, "_no_reward")) n->setVisible(on);
}

void activityRank::request(Tab tab) {
    // Removes the overlay of an earlier request first, so quick taps do not stack several under
    // the same tag.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, 3, kLoadingTag);
    const auto kind = tab == Tab::Live ? ActivityRules::LiveList : ActivityRules::Prizes;
    ZQNetWorking::link_post(
        this, ActivityRules::kPage, ActivityRules::rankBody(kind), kScreen,
        [this, tab](engine::HttpClient*, engine::HttpResponse* r) {
            // Keeps the layer alive while the reply is handled. It does not cover the wait before
            // the reply; unregister() withdraws the request for that.
            engine::RefPtr<activityRank> hold(this);
            rapidjson::Document doc;
            if (!readList(r, tab, doc)) return;
            if (tab == Tab::Live) {
                const rapidjson::Value& param = ReplyRead::httpParam(doc);
                // Checks the reply itself for a real array, so a reply without one leaves the rows
                // already shown instead of clearing them.
                if (ReplyRead::has(doc, "param") && ReplyRead::find(doc, "param")->IsArray()) fillLive(param);
            } else {
                const rapidjson::Value& winList = ReplyRead::getArray(ReplyRead::httpParamObject(doc), "winList");
                fillPrizes(winList);
            }
        },
        kListTimeout);
}

void activityRank::link() { request(Tab::Live); }
void activityRank::_link() { request(Tab::Prizes); }

// The chosen tab is disabled and dimmed so it can't be tapped again, and the other becomes active:
// for Live, _live is off and _winnings is on.
void activityRank::selectTab(Tab tab) {
    engine::Widget* live = SocialNodes::widget(root_, "_live");
    engine::Widget* win = SocialNodes::widget(root_, "_winnings");
    const bool isLive = tab == Tab::Live;
    if (live) {
        live->setEnabled(!isLive);
        live->setBright(!isLive);
    }
    if (win) {
        win->setEnabled(isLive);
        win->setBright(isLive);
    }
    if (liveLayer_) liveLayer_->setVisible(isLive);
    if (prizeLayer_) prizeLayer_->setVisible(!isLive);
}

// Returns true only for a reply whose rows can be filled in. A transport failure is just counted
// in the statistics and leaves the old tab in place; the other outcomes switch to the requested
// tab first and then report their error.
bool activityRank::readList(engine::HttpResponse* response, Tab tab, rapidjson::Document& doc) {
    removeChildByTag(kLoadingTag);
    const ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) {
        AppStatistics::send(stts_netwarning, kScreen);
        return false;
    }
    selectTab(tab);
    // Closing either of these dialogs closes the whole screen through onOK(), unlike the claim
    // dialogs, which close alone.
    auto closeAll = [this](engine::Ref* d) { onOK(d); };
    switch (state) {
    case ReplyState::Unparsable: SocialNodes::dialog(this, DialogConnectionLost, "", kParseDialogZ, closeAll); return false;
    case ReplyState::NoEnvelope: ZQPlatform::ShowMsg(ZQMData::getInstance()->ReadXMl("loseNetWork")); return false;
    default: break;
    }
    if (!ReplyRead::isSuccess(doc)) {
        SocialNodes::dialog(this, DialogConnectionLost, ReplyRead::msg(doc), kDialogZ, closeAll);
        return false;
    }
    return true;
}

void activityRank::fillLive(const rapidjson::Value& param) {
    if (!liveList_) return;
    // A new reply replaces the rows, and their stored countdowns go with them.
    liveList_->removeAllItems();
    for (const auto& t : param.GetArray()) {
        engine::Node* item = nullptr;
        engine::Widget* row = SocialNodes::row(kLiveRow, item);
        // Each row is built from the same layout, so if one can't be made the following ones can't
        // either.
        if (!row) break;
        liveList_->pushBackCustomItem(row);
        SocialNodes::setText(item, "lbl_scores", SlotFunction::convertEnNub(ReplyRead::getText(t, "jaskpot")));
        SocialNodes::setText(item, "_check_name", ReplyRead::getText(t, "checkpointName"));
        if (ReplyRead::has(t, "minBaseNum") && ReplyRead::has(t, "lineNum")) {
            // Multiplied in 64 bits, since the product of two reply values can pass the int range:
            // a base of 500 on 25 lines shows 12500. With either value missing the label keeps its
            // layout text.
            const long long bet = ReplyRead::getInt64(t, "minBaseNum") * ReplyRead::getInt64(t, "lineNum");
            SocialNodes::setText(item, "_min_bet_nb", std::to_string(bet));
        }
        if (auto* time = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(item, "lbl_time")))
            time->enableOutline({0, 0, 0, 255}, 1);
        // Rows without both times are not counted down.
        if (ReplyRead::has(t, "continueTime") && ReplyRead::has(t, "residualTime")) {
            LiveTimes times{ReplyRead::getInt(t, "continueTime"), ReplyRead::getInt(t, "residualTime")};
            storeTimes(row, times);
            // A row that is over on arrival is added and collapsed at once, so it takes no space
            // and timeUpdate() does not collapse it again.
            if (times.over()) collapse(row);
        }
        const int level = ReplyRead::getInt(t, "checkpoint");
        // The level is captured by value because the reply document is gone by the time the player
        // taps.
        roomPicture(SlotFunction::seekNodeByName(item, "_checkpitcure"), level,
                    [this, level] { toGame(this, level); });
        for (const char* name : {"_moreinfo_nor", "_moreinfo_disable"})
            if (engine::Node* n = SlotFunction::seekNodeByName(item, name)) n->setVisible(false);
    }
    liveList_->refreshView();
}

void activityRank::fillPrizes(const rapidjson::Value& winList) {
    if (!prizeList_) return;
    if (winList.Empty()) {
        showNoPrize(true);
        return;
    }
    prizeList_->removeAllItems();
    for (const auto& p : winList.GetArray()) {
        engine::Node* item = nullptr;
        engine::Widget* row = SocialNodes::row(kPrizeRow, item);
        if (!row) break;
        prizeList_->pushBackCustomItem(row);
        SocialNodes::setText(item, "_check_name", ReplyRead::getText(p, "checkpointName"));
        SocialNodes::setText(item, "_rank_money", SlotFunction::convertEnNub(ReplyRead::getText(p, "winMoney")));
        SocialNodes::setText(item, "_ranking", ReplyRead::getText(p, "score"));
        if (engine::Widget* collect = SocialNodes::pressable(item, "_get_money")) {
            // Copied out of the reply for the same reason: the listener outlives the document.
            const std::string selfid = ReplyRead::getText(p, "selfid");
            // The bare button pointer is fine in this listener because the button owns it; the
            // request in getRewardMoney() needs a counted reference instead.
            collect->addClickEventListener([this, collect, selfid](engine::Ref*) { getRewardMoney(collect, selfid); });
            // A prize marked "1" shows no collect button, which is also the state onClaim() leaves
            // after a successful claim.
            collect->setVisible(ReplyRead::getText(p, "isDeal") != "1");
        }
        // Without a tap handler the picture is a plain sprite, so prize rows do not lead into a
        // room.
        roomPicture(SlotFunction::seekNodeByName(item, "_get_check_picture"), ReplyRead::getInt(p, "checkpoint"),
                    nullptr);
    }
    prizeList_->refreshView();
}

// The sound plays on touch down, but the request waits for the release, so a touch that is
// cancelled loads nothing.
void activityRank::liveShow(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == engine::Widget::TouchEventType::Began) clickSound();
    if (type != engine::Widget::TouchEventType::Ended) return;
    link();
    // Hides the empty-prize figures at once, without waiting for the reply that switches the tabs.
    showNoPrize(false);
}

void activityRank::winShow(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == engine::Widget::TouchEventType::Began) clickSound();
    if (type == engine::Widget::TouchEventType::Ended) _link();
}

void activityRank::toGame(engine::Ref*, int level) {
    if (GameScene* scene = GameScene::getInstance()) scene->swithToGameLoad(level, "-1", ZQMData::Multi);
}

void activityRank::getRewardMoney(engine::Widget* button, const std::string& selfid) {
    clickSound();
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, 3, kLoadingTag);
    // A list reply may rebuild the rows while the claim is under way; this reference keeps the
    // button valid for onClaim() even after its row is gone.
    engine::RefPtr<engine::Widget> held(button);
    ZQNetWorking::link_post(
        this, "mailOperate.asp", SocialRequests::mailOperate(selfid), "getgold",
        [this, held](engine::HttpClient*, engine::HttpResponse* r) { onClaim(held.get(), r); }, kClaimTimeout);
}

void activityRank::onClaim(engine::Widget* button, engine::HttpResponse* response) {
    engine::RefPtr<activityRank> hold(this);
    removeChildByTag(kLoadingTag);
    rapidjson::Document doc;
    const ReplyState state = SocialNodes::read(response, doc);
    auto closeDialog = [this](engine::Ref* d) { ondialogClick(d); };
    // Both failures show the same dialog and leave the collect button visible, so the player can
    // try again. They differ only in what is recorded.
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, kScreen);
        else engine::log("HasParseError");
        SocialNodes::dialog(this, DialogConnectionLost, "", kDialogZ, closeDialog);
        return;
    }
    // The remaining state, a reply without its envelope, ends quietly with the button still there.
    if (state != ReplyState::Ok) return;
    if (!ReplyRead::isSuccess(doc)) {
        SocialNodes::dialog(this, DialogTips, ReplyRead::msg(doc), kDialogZ, closeDialog);
        return;
    }
    for (const auto& e : ReplyRead::httpParam(doc).GetArray()) {
        // The button is hidden only when an entry brings a total, so the balance and the button
        // change together; a success without one changes neither.
        if (!ReplyRead::has(e, "totalMoney")) continue;
        ZQMData::getInstance()->updateMoney(ReplyRead::getInt(e, "totalMoney"));
        if (button) button->setVisible(false);
    }
}

void activityRank::timeUpdate(float) {
    if (!liveList_) return;
    bool collapsed = false;
    for (engine::Widget* row : liveList_->getItems()) {
        LiveTimes t;
        if (!timesOf(row, t)) continue;
        t.tick();
        // timesOf() returns a copy, so the advanced times have to be written back or the row would
        // stand still.
        storeTimes(row, t);
        if (auto* bar = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(row, "ProBar_time")))
            bar->setPercent(t.percent());
        SocialNodes::setText(row, "lbl_time", t.clock());
        // The height check lets a finished row collapse once; without it every finished row would
        // force a refresh each second.
        if (t.over() && row->getContentSize().height > 0) {
            collapse(row);
            collapsed = true;
        }
    }
    // One refresh after the loop serves all the rows that ended in this second.
    if (collapsed) liveList_->refreshView();
}

// Closes the screen from a dialog that is attached to it, so the layer is held until the removal
// is done.
void activityRank::onOK(engine::Ref*) {
    engine::RefPtr<activityRank> hold(this);
    unregister();
    removeFromParent();
}

// Takes away just the dialog and leaves the screen and its lists open.
void activityRank::ondialogClick(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
}
