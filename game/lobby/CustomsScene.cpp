/*
 * Runs the lobby: loads its layout, fills the header from ZQMData, swaps panels in the content
 * area and reacts to named notifications. init builds the view before it applies the login reply,
 * because the reply's effects reach into the room panel, and then starts the first entry of the
 * popup queue. A tab change, whether by touch or by jumpTo, goes through switchTab, which closes
 * the old panel with Layer_close and opens the new one with Jump. A one-second tick drives polls,
 * jackpots and the countdown, and leaving the rooms tab stops it.
 */
#include "game/lobby/CustomsScene.h"

#include <memory>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/Text.h"
#include "game/economy/Offline_Chips.h"
#include "game/economy/Shop.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/Customs_level.h"
#include "game/lobby/LobbyHeadPicture.h"
#include "game/ui/SpriteTexRectActionBy.h"
#include "game/ui/ZQLbl.h"

using engine::Node;
using engine::Widget;
using Screen = LobbyScreens::Screen;

engine::Vec2 CustomsScene::Point_Money;

namespace {
constexpr const char* kTick = CustomsScene::kTickKey;
constexpr float kTickInterval = 1.0f;
const char* const kTabs[] = {"btn_lobby", "btn_leaders", "btn_friends", "btn_sale", "btn_chip"};

void clickSound() { ZQSound::getInstance()->playrEffic(effic_Button); }
} // namespace

CustomsScene* CustomsScene::create(const rapidjson::Value& reply) {
    return engine::createAutoreleased<CustomsScene>(reply);
}

CustomsScene::~CustomsScene() {
    *alive_ = false;
    unobserve();
    // Callbacks such as the one in collectOfflineChips capture a bare this, so requests registered
    // under this scene must be withdrawn before it is gone.
    ZQNetWorking::removeNetresquest(this);
}

// Searches from rootLayout_ down, so it also reaches panels inside the content area but not
// dialogs added to the lobby itself. Null before the layout is loaded or when the name is absent,
// which callers have to expect.
Node* CustomsScene::find(const std::string& name) const {
    return rootLayout_ ? SlotFunction::seekNodeByName(rootLayout_, name) : nullptr;
}

// Looked up by tag each time instead of being cached, because Jump removes and rebuilds the panel;
// null when no room panel is in the content area.
Customs_level* CustomsScene::getRoomPanel() const {
    return content_ ? dynamic_cast<Customs_level*>(content_->getChildByTag(kTagRooms)) : nullptr;
}

bool CustomsScene::init(const rapidjson::Value& reply) {
    Shop::connectRoute();  // kind-0 store results reach the shop's verification from now on
    if (!buildView()) return false;
    if (!ZQLayer::init(LayerCustoms)) return false;
    // Put in before the reply is applied, so sign-in and rating entries from the reply line up
    // behind the ads.
    queue_.push_front({"ads", [this] { ShowFL(); }});
    retrieveData(reply);
    // Registered before the first entry runs, so a "N_LISTCALLBACK" posted while it starts is
    // heard.
    observe();
    if (!queue_.empty()) {
        auto run = queue_.front().run;  // a copy: the entry may go while it runs
        run();
    }
    return true;
}

bool CustomsScene::buildView() {
    rootLayout_ = engine::LayoutLoader::loadNode("MainLayer/Customs_bg.csb");
    if (!rootLayout_) return false;
    rootLayout_->setName("customs_layer");
    addChild(rootLayout_);
    currentTab_ = "btn_lobby";

    for (const char* tab : kTabs) bindTab(tab);
    if (auto* lobbyTab = dynamic_cast<Widget*>(find("btn_lobby"))) lobbyTab->setBright(false);
    if (auto* vip = dynamic_cast<Widget*>(find("tn_vip"))) {
        vip->setTouchEnabled(true);
        vip->addClickEventListener([this](engine::Ref* s) { toVipShop(s); });
    }
    if (auto* daily = dynamic_cast<Widget*>(find("btn_DailyTask"))) {
        daily->setTouchEnabled(true);
        daily->setZoomScale(0.2f);
        daily->setPressedActionEnabled(true);
        daily->addClickEventListener([this](engine::Ref*) { showDailyTask(); });
        if (auto* icon = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(daily, "Get_icon"))) {
            // A looping wipe: the full width is saved in w, then the icon starts at zero width,
            // widens by w in one second, holds for one second and jumps back. With w = 60 the
            // width goes 0, 60, 60, 0 over a two-second cycle.
            engine::Rect r = icon->getTextureRect();
            float w = r.size.width;
            icon->setTextureRect({r.origin.x, r.origin.y, 0, r.size.height});
            icon->runAction(engine::Loop::create(engine::Sequence::create(
                {SpriteTexRectActionBy::create(1.0f, {w, 0}), engine::Delay::create(1.0f),
                 SpriteTexRectActionBy::create(0.0f, {-w, 0})})));
        }
    }
    if (auto* name = dynamic_cast<Widget*>(find("img_namebg"))) {
        name->setTouchEnabled(true);
        name->addTouchEventListener([](engine::Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::Began) clickSound();
            if (type != Widget::TouchEventType::Ended) return;
            LobbyScreens::Args args;
            args.flag = false;
            if (Node* dialog = LobbyScreens::create(Screen::PetName, args)) {
                if (auto* lobby = dynamic_cast<CustomsScene*>(GameScene::getInstance()
                                                                   ? GameScene::getInstance()->getCurrentScreen()
                                                                   : nullptr))
                    lobby->addChild(dialog, 4);
            }
        });
    }
    for (const char* money : {"img_money", "lbl_money"}) {
        if (auto* w = dynamic_cast<Widget*>(find(money))) {
            w->setTouchEnabled(true);
            w->addClickEventListener([this](engine::Ref* s) { toShop(s); });
        }
    }
    if (Node* holder = find("pan_notice")) {
        LobbyScreens::Args args;
        args.number = 30;
        if (Node* notice = LobbyScreens::create(Screen::ZQNotice, args)) {
            notice->setContentSize(holder->getContentSize());
            notice->setAnchorPoint({0, 0});
            notice->setPosition(0, 0);
            holder->addChild(notice, 123);
        }
    }
    ZQMData* data = ZQMData::getInstance();
    if (auto* name = dynamic_cast<engine::Text*>(find("lbl_name")); name && !data->userName.empty())
        name->setString(data->userName);
    content_ = find("Content");
    if (Node* effects = LobbyScreens::create(Screen::ZQAnimation)) {
        effects_ = effects;
        addChild(effects, 7);
    }
    addRoomPanel(0);
    // The label's own anchor point converted to world space. Being static, the value outlives this
    // scene and stays as it was when a layout has no such label.
    if (Node* money = find("lbl_money")) Point_Money = money->convertToWorldSpace(money->getAnchorPointInPoints());
    startBonusIcon();
    return true;
}

// Creates a room panel, tags it so getRoomPanel can find it and hands it the stored badge states.
// buildView uses z 0, Jump uses z 2. Nothing is added when the content area is missing or the
// panel cannot be made.
void CustomsScene::addRoomPanel(int z) {
    if (!content_) return;
    Customs_level* panel = Customs_level::create(this);
    if (!panel) return;
    panel->setTag(kTagRooms);
    SlotFunction::setAllOpacityEnabled(panel, true);
    panel->setCascadeOpacityEnabled(true);
    content_->addChild(panel, z);
    // The badges the previous panel showed carry over to this one.
    panel->mailRemind(keptMail_);
    panel->OfflineRemind(offlineChips_ > 0);
}

void CustomsScene::bindTab(const char* name) {
    auto* button = dynamic_cast<Widget*>(find(name));
    if (!button) return;
    button->setTouchEnabled(true);
    button->addTouchEventListener([this](engine::Ref* s, Widget::TouchEventType t) { onTabTouch(s, t); });
}

void CustomsScene::onTabTouch(engine::Ref* sender, Widget::TouchEventType type) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    Node* icon = button->getChildByName("img_btn");
    // Stops a running scale first, so a quick press and release does not leave two actions pulling
    // the icon to different sizes. A button without "img_btn" simply gets no effect.
    auto scaleTo = [icon](float s) {
        if (!icon) return;
        icon->stopAllActions();
        icon->runAction(engine::Scale::to(0.1f, s));
    };
    switch (type) {
    case Widget::TouchEventType::Began:
        clickSound();
        scaleTo(1.2f);
        return;
    case Widget::TouchEventType::Cancelled:
        scaleTo(1.0f);
        return;
    case Widget::TouchEventType::Moved:
        return;
    case Widget::TouchEventType::Ended:
        break;
    }
    scaleTo(1.0f);
    const std::string tapped = button->getName();
    // The decision depends on the open tab as well as the tapped one: return the room panel to its
    // grid, open the offline dialog over the current tab, or change tabs.
    switch (LobbyRules::decideTabRelease(currentTab_, tapped)) {
    case LobbyRules::TabRelease::BackToGrid:
        if (Customs_level* panel = getRoomPanel()) panel->SubToTotal();
        return;
    case LobbyRules::TabRelease::ShowOffline:
        ShowOffline();
        return;
    case LobbyRules::TabRelease::Switch:
        // A direct tap asks for the ordinary shop page, so a flag left by toVipShop is cleared
        // before Jump reads it.
        vipPage_ = false;
        switchTab(tapped);
        return;
    }
}

// The order matters: currentTab_ still names the old tab while its button is lit again and its
// panel closed, and must name the new one before Jump, which picks the panel from it. Switching to
// the tab already open closes and rebuilds its panel.
void CustomsScene::switchTab(const std::string& tab) {
    if (auto* old = dynamic_cast<Widget*>(find(currentTab_))) old->setBright(true);
    Layer_close(currentTab_);
    currentTab_ = tab;
    if (auto* now = dynamic_cast<Widget*>(find(currentTab_))) now->setBright(false);
    Jump();
}

// Target of "N_JUMPTO" and the shop shortcuts; the object carries the tab button's name. Any other
// object type, or a name not found in the layout, leaves the lobby as it is.
void CustomsScene::jumpTo(engine::Ref* object) {
    auto* text = dynamic_cast<engine::BoxedString*>(object);
    if (!text) return;
    if (!find(currentTab_) || !find(text->getValue())) return;
    switchTab(text->getValue());  // the VIP page flag stays as it is
}

void CustomsScene::addScreen(Node* screen, int z, int tag) {
    if (!screen || !content_) return;
    if (tag != -1) screen->setTag(tag);
    content_->addChild(screen, z);
}

// Opens the panel of currentTab_. Each branch first removes a child that still carries the panel's
// tag, so a popup that Layer_close left in the tree does not remain beside the new one. A tab with
// no branch here adds no panel.
void CustomsScene::Jump() {
    if (!content_) return;
    const int tag = LobbyRules::tabTag(currentTab_);
    if (currentTab_ == "btn_lobby") {
        content_->removeChildByTag(kTagRooms);
        addRoomPanel(2);
        if (Customs_level* panel = getRoomPanel()) panel->setActData(jackpots_);
        schedule([this](float dt) { updateS(dt); }, kTickInterval, kTick);
    } else if (currentTab_ == "btn_leaders") {
        content_->removeChildByTag(tag);
        if (Node* ranks = LobbyScreens::create(Screen::RankingList)) {
            SlotFunction::setAllOpacityEnabled(ranks, true);
            addScreen(ranks, 2, tag);
        }
    } else if (currentTab_ == "btn_friends") {
        AppStatistics::send(stts_main_friend, "");
        content_->removeChildByTag(tag);
        LobbyScreens::Args args;
        // The badge is read before Newfeiends("0") resets it, so the friends screen learns whether
        // it was showing.
        Node* badge = find("img_feiendNum");
        args.flag = badge && badge->isVisible();
        addScreen(LobbyScreens::create(Screen::FriendsLayer, args), 2, tag);
        Newfeiends("0");
    } else if (currentTab_ == "btn_sale") {
        AppStatistics::send(stts_main_shop, "");
        content_->removeChildByTag(tag);
        LobbyScreens::Args args;
        args.flag = vipPage_;  // the factory opens the VIP page (Shop::ShowVIP)
        if (Node* shop = LobbyScreens::create(Screen::Shop, args)) {
            SlotFunction::setAllOpacityEnabled(shop, true);
            addScreen(shop, 2, tag);
        }
    }
}

// Closes the panel of the given tab. For the rooms tab it also ends the tick and resets the poll
// counter, so counting stops with the tab and begins anew on return. Panels of other tabs close
// through onClose when they are ZQShowLayer popups and are removed directly otherwise.
void CustomsScene::Layer_close(const std::string& tab) {
    if (!content_) return;
    if (tab == "btn_lobby") {
        if (Customs_level* panel = getRoomPanel()) panel->onClose(panel);
        unschedule(kTick);
        pollCounter_.reset();
        return;
    }
    const int tag = LobbyRules::tabTag(tab);
    if (tag == -1) return;
    Node* panel = content_->getChildByTag(tag);
    if (!panel) return;
    if (tab == "btn_leaders") SlotFunction::setAllOpacityEnabled(panel, true);
    if (auto* popup = dynamic_cast<ZQShowLayer*>(panel)) popup->onClose(popup);
    else panel->removeFromParent();
}

void CustomsScene::toShop(engine::Ref*) {
    vipPage_ = false;
    jumpTo(engine::BoxedString::create("btn_sale"));
}

// Sets the flag before jumping, since jumpTo leaves it alone and Jump passes it to the shop. With
// the shop already open, this closes it and opens it again with the flag set.
void CustomsScene::toVipShop(engine::Ref*) {
    vipPage_ = true;
    jumpTo(engine::BoxedString::create("btn_sale"));
}

void CustomsScene::toLayerByIndex(int index) {
    // The shop tab does not end by itself: the queue moves on right after the switch.
    if (index == 1)
        addCallbackList({"shop",
                         [this] {
                             toShop(nullptr);
                             MSG_CallbackList(nullptr);
                         }},
                        false);
}

// applyLoginReply works on ZQMData and returns the effects still to be carried out, handled here
// in the order given. Queued entries are added without being run, so they wait for init or an
// earlier entry to get the queue moving.
void CustomsScene::retrieveData(const rapidjson::Value& reply) {
    using Effect = LobbyRules::LoginEffect;
    for (const Effect& e : LobbyRules::applyLoginReply(reply, *ZQMData::getInstance())) {
        switch (e.kind) {
        case Effect::ReportAccount: ZQPlatform::setTDAccount(e.text.c_str()); break;
        case Effect::ReportLevel: ZQPlatform::setTDLevel(e.number); break;
        case Effect::AdNetworkAction: ZQPlatform::TapjoyAction(); break;
        case Effect::ReportAccountName: ZQPlatform::setTDAccountName(e.text.c_str()); break;
        case Effect::RoomListStored:
            if (Customs_level* panel = getRoomPanel()) panel->setlevelExplain();
            break;
        case Effect::OfflineAmount:
            // Kept as well as shown, because later room panels take their badge from this value in
            // addRoomPanel.
            offlineChips_ = e.number;
            if (Customs_level* panel = getRoomPanel()) panel->OfflineRemind(offlineChips_ > 0);
            break;
        case Effect::QueueSignIn: addCallbackList({"signin", [this] { ShowSignInLayer(); }}, false); break;
        case Effect::QueueRating:
            addCallbackList({"rating", [this] { addQueuedDialog(LobbyScreens::create(Screen::feedbackdialog), 5); }},
                            false);
            break;
        }
    }
}

// Runs as a queue entry: when no advertising screen can be made, it moves the queue on itself, or
// the entries behind it would stay waiting.
void CustomsScene::ShowFL() {
    if (Node* ads = LobbyScreens::create(Screen::Advertising)) addChild(ads, 4);
    else MSG_CallbackList(nullptr);
}

void CustomsScene::showGiftBag(engine::Ref*) {
    if (Node* ads = LobbyScreens::create(Screen::Advertising)) addChild(ads, 4);
}

void CustomsScene::ShowSignInLayer() {
    if (Node* signIn = LobbyScreens::create(Screen::SignIn)) addChild(signIn, 4);
    else MSG_CallbackList(nullptr);
}

void CustomsScene::ShowOffline() {
    AppStatistics::send(35, "");
    if (Node* offline = LobbyScreens::create(Screen::Offline_Chips)) addChild(offline, 2);
}

void CustomsScene::showDailyTask() {
    ZQSound::getInstance()->stopEffic(effic_Button);
    clickSound();
    AppStatistics::send(36, "");
    if (Node* tasks = LobbyScreens::create(Screen::DailyTaskLayer)) {
        tasks->setAnchorPoint({0.5f, 0.5f});
        tasks->setContentSize(engine::Director::getInstance()->getWinSize());
        tasks->setTag(kTagDailyTask);
        addChild(tasks, 2);
    }
}

void CustomsScene::addLayer(Node* node) {
    if (node) addChild(node, 4);
}

void CustomsScene::mailremind(bool on) {
    // Remembered even when no room panel is open, so the next one can show the badge.
    keptMail_ = on;
    if (Customs_level* panel = getRoomPanel()) panel->mailRemind(on);
}

void CustomsScene::Newfeiends(const std::string& count) {
    Node* badge = find("img_feiendNum");
    if (!badge) return;
    if (!LobbyRules::friendBadgeShown(count)) {
        badge->setVisible(false);
        return;
    }
    if (auto* label = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(badge, "lbl_feiendNum")))
        label->setString(count);
    badge->setVisible(true);
}

void CustomsScene::showMoney() {
    if (auto* label = dynamic_cast<engine::Text*>(find("lbl_money")))
        ZQLbl<engine::Text>(label).setStringRunNub(-1, ZQMData::getInstance()->money, true, 1, -1, -1);
}

// Refreshes the header from ZQMData when an enter transition finishes. Labels missing from the
// layout are skipped, and an empty user name leaves the label's text as it is. The tick is started
// here just once, guarded by headerStarted_; later runs must not start a second one or revive it
// while another tab is open.
void CustomsScene::start_layer() {
    ZQMData* data = ZQMData::getInstance();
    wheelCountdown_ = -1;
    showMoney();
    if (auto* level = dynamic_cast<engine::Text*>(find("lbl_level"))) level->setString(std::to_string(data->level));
    if (auto* name = dynamic_cast<engine::Text*>(find("lbl_name")); name && !data->userName.empty())
        name->setString(data->userName);
    if (auto* bar = dynamic_cast<engine::LoadingBar*>(find("Loading_lev")))
        bar->setPercent(LobbyRules::experiencePercent(data->experience, data->experienceNeeded));
    if (auto* coin = dynamic_cast<engine::Text*>(find("lbl_coin")))
        ZQLbl<engine::Text>(coin).setStringNub(data->chip, -1, true);
    if (auto* vip = dynamic_cast<engine::Text*>(find("lbl_viplev"))) vip->setString(data->vipLevel);
    if (Node* holder = find("img_vipFrame")) {
        headPicture_ = LobbyHeadPicture::build(holder, [this] { showOwnPanel(); });
    }
    if (!headerStarted_) {
        headerStarted_ = true;
        data->updateMoney(data->money);
        updateS(0);
        schedule([this](float dt) { updateS(dt); }, kTickInterval, kTick);
    }
}

// Reached by tapping the head picture. The panel goes out as "N_MAINADDCHILD", which this scene
// observes itself and answers with addLayer at z 4.
void CustomsScene::showOwnPanel() {
    AppStatistics::send(stts_main_detai, "");
    LobbyScreens::Args args;
    args.text = ZQMData::getInstance()->userCode;
    args.number = 1;
    if (Node* panel = LobbyScreens::create(Screen::UserInfo_Main, args)) ZQNotification::post("N_MAINADDCHILD", panel);
}

bool CustomsScene::isTicking() const { return isScheduled(kTick); }

void CustomsScene::updateS(float) {
    if (pollCounter_.tick()) sendPoll();
    if (Customs_level* panel = getRoomPanel()) panel->setActData(jackpots_);
    // -1 means no countdown. From 2 the ticks give 1, 0 and then -1, so 0 is visible for one tick
    // before the countdown ends.
    if (wheelCountdown_ != -1) wheelCountdown_ = wheelCountdown_ <= 0 ? -1 : wheelCountdown_ - 1;
}

// Picks the first case that applies: a set isInsingle flag is cleared and the room panel returns
// to its grid; with sign-in rows at hand the exit dialog opens; otherwise the app ends. The flag
// uses up the key press even when no room panel exists.
void CustomsScene::OnReturnCallback() {
    if (Customs_level::isInsingle) {
        Customs_level::isInsingle = false;
        if (Customs_level* panel = getRoomPanel()) panel->SubToTotal();
        return;
    }
    if (!signInRows_.empty()) {
        LobbyScreens::Args args;
        args.countdown = wheelCountdown_;
        args.offlineChips = offlineChips_;
        args.rows = signInRows_;
        if (Node* exit = LobbyScreens::create(Screen::Exitlayer, args)) {
            addChild(exit, 4);
            return;
        }
        // Without the exit dialog the key ends the app, as with no rows.
    }
    GameScene::GameEnd();
}

void CustomsScene::collectOfflineChips() {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key()).add("type", 1);
    ZQNetWorking::link_post(
        this, Offline_Chips::kPage, body.str(), "benefit",
        [this](engine::HttpClient*, engine::HttpResponse* r) { onOfflineChipsCollected(r); },
        ZQNetWorking::kDefaultTimeout);
}

void CustomsScene::onOfflineChipsCollected(engine::HttpResponse* response) {
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "CustomsScene");
        return;
    }
    // Nothing is shown either way: a collect that did not happen leaves the chips to the dialog.
    rapidjson::Document reply;
    if (!ReplyRead::parse(reply, response->getResponseData()) || !reply.IsObject() || !ReplyRead::isSuccess(reply))
        return;
    // The first element that carries "totalMoney" sets the new balance and ends the search;
    // without one nothing changes.
    for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
        if (!ReplyRead::has(element, "totalMoney")) continue;
        ZQMData::getInstance()->updateMoney(ReplyRead::getInt(element, "totalMoney"));
        // This scene hears its own post: the false value makes its observer set offlineChips_ to
        // 0.
        ZQNotification::post("N_HIDEFREECHIPS", engine::BoxedBool::create(false));
        return;
    }
}

void CustomsScene::startBonusIcon() {
    if (Node* icon = find("Image_68")) {
        // "N_HIDEFREECHIPS" can call this again, so old loops are stopped before new ones are
        // added. The bounce steps add up to 0.4 + 0.2 + 0.4 + 0.4 + 0.2 + 0.4 = 2.0 s, the length
        // of one full turn, so both loops stay in step; changing one duration alone breaks that.
        icon->stopAllActions();
        icon->setVisible(true);
        icon->runAction(engine::Loop::create(engine::Sequence::create(
            {engine::Delay::create(0.4f), engine::Move::to(0.2f, {71, -2}), engine::Move::to(0.4f, {71, 80}),
             engine::Move::to(0.4f, {71, -2}), engine::Move::to(0.2f, {71, 5}), engine::Delay::create(0.4f)})));
        icon->runAction(engine::Loop::create(engine::Rotate::by(2.0f, 360)));
    }
    if (Node* panel = find("Panel_67"))
        if (Node* glow = SlotFunction::seekNodeByName(panel, "daylizibatch")) glow->setVisible(true);
}

void CustomsScene::onEnter() {
    ZQLayer::onEnter();
    // init has already registered the observers, so the first entry changes nothing here; after an
    // onExit this brings them back.
    observe();
}

void CustomsScene::onEnterTransitionDidFinish() {
    ZQLayer::onEnterTransitionDidFinish();
    start_layer();
}

void CustomsScene::onExit() {
    ZQLayer::onExit();
    unobserve();
}

void CustomsScene::unobserve() {
    if (!observing_) return;
    observing_ = false;
    ZQNotification::removeAll(this);
}

// Registers each handler under this, so removeAll(this) in unobserve drops them together. The flag
// keeps a second call, such as the one from onEnter after init, from registering everything twice.
// Handlers receive a plain Ref and check its type before using it.
void CustomsScene::observe() {
    if (observing_) return;
    observing_ = true;
    auto on = [this](const char* name, std::function<void(engine::Ref*)> fn) { ZQNotification::add(this, fn, name); };
    on("N_SETNAME", [this](engine::Ref*) {
        auto* name = dynamic_cast<engine::Text*>(find("lbl_name"));
        if (name && !ZQMData::getInstance()->userName.empty()) name->setString(ZQMData::getInstance()->userName);
    });
    on("N_SETMONEY", [this](engine::Ref*) { showMoney(); });
    on("N_SETVIPLEVEL", [this](engine::Ref*) {
        if (auto* vip = dynamic_cast<engine::Text*>(find("lbl_viplev")))
            vip->setString(ZQMData::getInstance()->vipLevel);
        LobbyHeadPicture::refreshFrame(find("img_vipFrame"));
    });
    on("N_SETCHIP", [this](engine::Ref*) {
        if (auto* coin = dynamic_cast<engine::Text*>(find("lbl_coin")))
            ZQLbl<engine::Text>(coin).setStringRunNub(-1, parseIntClamped(ZQMData::getInstance()->chip), true, 1, -1,
                                                      -1);
    });
    on("N_JUMPTO", [this](engine::Ref* o) { jumpTo(o); });
    on("N_SETTIME", [this](engine::Ref* o) {
        if (auto* n = dynamic_cast<engine::BoxedInt*>(o)) wheelCountdown_ = n->getValue();
    });
    on("NSETHEAD", [this](engine::Ref*) { LobbyHeadPicture::reload(find("img_vipFrame")); });
    on("N_TOFURIT", [this](engine::Ref* o) {
        LobbyScreens::Args args;
        auto* b = dynamic_cast<engine::BoxedBool*>(o);
        args.flag = b && b->getValue();
        if (Node* wheel = LobbyScreens::create(Screen::Fruit, args)) addChild(wheel, 4);
    });
    on("N_TOOFFLINE", [this](engine::Ref*) { ShowOffline(); });
    on("MSG_FIRSTINTO", [](engine::Ref*) { AppStatistics::send(stts_Main, ""); });
    on("N_SHOWFEEDBACK", [this](engine::Ref*) {
        if (Node* dialog = LobbyScreens::create(Screen::feedbackdialog)) addChild(dialog, 5);
    });
    on("N_SHOWFEEDBACKLAYER", [this](engine::Ref*) {
        Customs_level* panel = getRoomPanel();
        if (!panel) return;
        if (Node* form = LobbyScreens::create(Screen::feedbackLayer)) {
            engine::Size win = engine::Director::getInstance()->getWinSize();
            engine::Vec2 p = panel->GetFeedBackP();
            form->setContentSize(win);
            // The feedback point as a fraction of the window: at 360, 320 in a 720 by 1280 window
            // the anchor is 0.5, 0.25.
            form->setAnchorPoint({p.x / win.width, p.y / win.height});
            form->setPosition(0, 0);
            addChild(form, 5);
        }
    });
    on("N_SHOWFEEDINDEX", [this](engine::Ref*) {
        if (Node* index = LobbyScreens::create(Screen::feedbackIndex)) addChild(index, 5);
    });
    on("N_SHOWFEEDBOOK", [this](engine::Ref*) {
        if (Node* book = LobbyScreens::create(Screen::feedbackBook)) addChild(book, 5);
    });
    on("N_LISTCALLBACK", [this](engine::Ref* o) { MSG_CallbackList(o); });
    on("N_MAINADDCHILD", [this](engine::Ref* o) { addLayer(dynamic_cast<Node*>(o)); });
    // One message, two meanings: true restarts the bonus icon's animation, false records that no
    // offline chips are left. Any other object does nothing.
    on("N_HIDEFREECHIPS", [this](engine::Ref* o) {
        auto* b = dynamic_cast<engine::BoxedBool*>(o);
        if (!b) return;
        if (b->getValue()) startBonusIcon();
        else offlineChips_ = 0;
    });
    on("N_OpenBenefi", [this](engine::Ref*) { collectOfflineChips(); });
}

// Also removes the node tagged kTagBusy, which onCancel leaves in place.
void CustomsScene::onOK(engine::Ref* sender) {
    if (auto* dialog = dynamic_cast<Node*>(sender)) dialog->removeFromParent();
    removeChildByTag(kTagBusy);
}

void CustomsScene::onCancel(engine::Ref* sender) {
    if (auto* dialog = dynamic_cast<Node*>(sender)) dialog->removeFromParent();
}
