/*
 * Requests the promotions as soon as the node is created and walks through them one page at a
 * time, swallowing touches while on stage. AdsRules turns the reply into a wheel, a page or the
 * end; after a wheel the node stays and waits for N_SHOWAD before its first page. The page's
 * buttons close it, start a level, begin a payment or jump to the shop. The ends share closing_,
 * so only the first takes effect, and finish, leave and toslot all clear firstLobbyEntry.
 */
#include "game/lobby/Advertising.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedString.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Widget.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/Loading.h"

namespace {
constexpr const char* kRetryKey = "ads_retry";
const engine::Vec2 kPageStart{-360, 1280};
constexpr float kPageStartScale = 0.3f;

// Sets the flag on the whole subtree, since one node without it would stop the fade for everything
// below.
void cascadeOpacity(engine::Node* node) {
    node->setCascadeOpacityEnabled(true);
    for (engine::Node* child : node->getChildren()) cascadeOpacity(child);
}
} // namespace

Advertising* Advertising::create() {
    auto* node = new Advertising();
    if (!node->init()) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

Advertising::~Advertising() {
    // Both the notification handlers and the request callback point at this node, so they are
    // dropped before it is gone.
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
}

bool Advertising::init() {
    if (!Node::init()) return false;
    setName("Advertising");
    ZQNotification::add(this, &Advertising::MSG_Loadedgoods, "N_SHOWAD");
    link();
    return true;
}

void Advertising::onEnter() {
    // Nothing below the ads takes a touch while they are up.
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    Node::onEnter();
}

void Advertising::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Node::onExit();
    // Posted from here rather than from the single exits, so the queue moves on whichever way the
    // node leaves the stage.
    ZQNotification::post("N_LISTCALLBACK");
}

void Advertising::link() {
    // Each attempt adds its own overlay, and the completion handler takes it off again before
    // looking at the result, so retries do not stack them.
    if (Loading* busy = Loading::create(false, 1.5f)) addChild(busy, kBusyZ, kBusyTag);
    FormBody body;
    body.add("userCode", ZQMData::getInstance()->userCode);
    ZQNetWorking::link_post(
        this, kPage, body.str(), "",
        [this](engine::HttpClient* c, engine::HttpResponse* r) { onHttpRequestCompleted(c, r); },
        ZQNetWorking::kDefaultTimeout);
}

void Advertising::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (engine::Node* busy = getChildByTag(kBusyTag)) busy->removeFromParent();
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "Advertising");
        // failed() counts this attempt: the first and second failure each schedule another link
        // after 2 seconds, the third ends the ads. Only transport failures are retried.
        if (rules_.failed()) scheduleOnce([this](float) { link(); }, AdsRules::kRetryPause, kRetryKey);
        else finish();
        return;
    }
    rapidjson::Document reply;
    const bool parsed = ReplyRead::parse(reply, response->getResponseData());
    // An unreadable body counts as Close and is not requested again.
    switch (parsed ? rules_.apply(reply, *ZQMData::getInstance()) : AdsRules::Next::Close) {
    case AdsRules::Next::Wheel:
        AppStatistics::send(stts_logo_rotary, "");
        // No page is opened here. The node stays on stage, still taking touches, until N_SHOWAD
        // calls MSG_Loadedgoods.
        ZQNotification::post("N_TOFURIT", engine::BoxedBool::create(true));
        break;
    case AdsRules::Next::Show: MSG_Loadedgoods(nullptr); break;
    case AdsRules::Next::Close: finish(); break;
    }
}

// Reached from a reply, from N_SHOWAD and from close, so it has to tolerate being called while a
// page is up.
void Advertising::MSG_Loadedgoods(engine::Ref*) {
    // One page at a time; a wheel's end screen elsewhere shows nothing more.
    if (page_ || closing_) return;
    engine::FileUtils& files = engine::FileUtils::instance();
    const AdPage* shown = rules_.current(ZQMData::getInstance()->firstLobbyEntry,
                                         [&files](const std::string& file) { return files.fileExists(file); });
    engine::Widget* page = shown ? engine::LayoutLoader::loadWidget(AdsRules::layoutFile(shown->sort)) : nullptr;
    // Having no page left and failing to load the chosen layout end the same way: the ads finish.
    if (!page) {
        finish();
        return;
    }
    page_ = page;
    // Starts invisible; the fade in load_init brings it up to 255.
    page->setOpacity(0);
    addChild(page);
    if (shown->hasCode) {
        pageCode_ = shown->code;
        productCode_ = shown->code;
        levelType_ = shown->levelType;
    }
    if (shown->hasBigType) load_init(shown->bigType);
}

void Advertising::load_init(const std::string& bigType) {
    if (engine::Sprite* back = engine::Sprite::create("dialog_bg.jpg")) {
        back->setAnchorPoint({0, 0});
        addChild(back, -1);
    }
    // A name that is absent or is not a widget is passed over, so a layout may leave out any of
    // these buttons.
    auto bind = [this](const char* name, std::function<void(engine::Ref*)> handler) {
        if (auto* w = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(page_, name))) {
            w->setTouchEnabled(true);
            w->addClickEventListener(std::move(handler));
        }
    };
    bind("btn_close", [this](engine::Ref* s) { close(s); });
    // The same button gets its meaning from the record: "0" starts the level, "1" buys, and any
    // other value just closes the page.
    if (bigType == "0") bind("btn_getit", [this](engine::Ref* s) { toslot(s); });
    else if (bigType == "1") bind("btn_getit", [this](engine::Ref* s) { buy(s); });
    else bind("btn_getit", [this](engine::Ref* s) { close(s); });
    bind("btn_more", [this](engine::Ref* s) { ShowMore(s); });

    // Runs after the backdrop and the page are attached, because the recursion reaches only nodes
    // already in the tree.
    cascadeOpacity(this);
    page_->setPosition(kPageStart);
    page_->setScale(kPageStartScale);
    page_->runAction(engine::Parallel::create(
        {engine::Fade::to(kPageIn, 255), engine::Move::to(kPageIn, {0, 0}), engine::Scale::to(kPageIn, 1.0f)}));
    if (auto* panel = dynamic_cast<engine::Layout*>(page_)) panel->setBackGroundColorOpacity(0);
    AppStatistics::send(stts_ad, "");
}

void Advertising::close(engine::Ref*) {
    if (closing_) return;
    if (page_) {
        page_->removeFromParent();
        // Must be cleared before the next page is requested, since MSG_Loadedgoods returns at once
        // while page_ is set.
        page_ = nullptr;
    }
    // With two pages, the first close moves index_ to 1 and shows the second; the next makes it 2,
    // nothing remains and finish runs.
    rules_.advance();
    if (rules_.remaining()) MSG_Loadedgoods(nullptr);
    else finish();
}

void Advertising::finish() {
    if (closing_) return;
    closing_ = true;
    AdsRules::finish(*ZQMData::getInstance());
    // Removal is delayed, so MSG_FIRSTINTO goes out while the node is still on stage and
    // N_LISTCALLBACK follows only when it leaves.
    runAction(engine::Sequence::create({engine::Delay::create(kCloseDelay), engine::Detach::create()}));
    ZQNotification::post("MSG_FIRSTINTO");
}

void Advertising::leave() {
    if (closing_) return;
    closing_ = true;
    AdsRules::finish(*ZQMData::getInstance());
    // Leaving the parent may drop the last reference, so this one keeps the object alive until the
    // function returns.
    engine::RefPtr<Advertising> hold(this);
    removeFromParent();
}

void Advertising::toslot(engine::Ref*) {
    if (closing_) return;
    AppStatistics::send(stts_adto, "");
    // The lobby goes with the level load; the flag must be clear before.
    AdsRules::finish(*ZQMData::getInstance());
    // Set before the level load starts, so further taps or a late N_SHOWAD do nothing.
    closing_ = true;
    if (GameScene* root = GameScene::getInstance())
        root->swithToGameLoad(parseIntClamped(pageCode_), "-1", static_cast<ZQMData::LevelType>(levelType_));
}

void Advertising::buy(engine::Ref*) {
    if (closing_) return;
    // The node stays open during the payment, so the button can be tapped again; the flag keeps
    // MSG_Close from being registered twice. closing_ stays false, because leave still has to run
    // when N_PAYFINISHED arrives.
    if (!buying_) {
        buying_ = true;
        ZQNotification::add(this, &Advertising::MSG_Close, "N_PAYFINISHED");
    }
    if (GameScene* root = GameScene::getInstance()) root->GamePay(productCode_, 2, "&AdProp=-1");
}

void Advertising::ShowMore(engine::Ref*) {
    if (closing_) return;
    // Listeners run between here and leave, and the node must outlive them even if one removes it.
    engine::RefPtr<Advertising> hold(this);
    ZQNotification::post("N_JUMPTO", engine::BoxedString::create("btn_sale"));
    leave();
}

void Advertising::MSG_Close(engine::Ref*) { leave(); }
