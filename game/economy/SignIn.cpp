/*
 * Shows the daily sign-in calendar, takes today's reward and plays it back. init only posts the
 * calendar request; its reply builds the scene, sets the buttons and adds one list row per day. A
 * take posts to the same page, and its success lifts today's card out of the list to the middle of
 * the layer. EndByList then works through playback_ one reward at a time, each effect calling it
 * again when finished, until the layer closes or a free level is entered. The flag taken_, the
 * index todayIndex_ and the held card lifted_ tie these steps together.
 */
#include "game/economy/SignIn.h"

#include <algorithm>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Timeline.h"
#include "game/economy/ZQProps.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using engine::Node;
using engine::Widget;

namespace {
// buildRow gives this name to the card inside each list row, and todayCard finds it again by the
// same name.
constexpr const char* kCard = "csNodeDayItem";
constexpr const char* kTip = "Sign_DayTip";
constexpr const char* kTaken = "Sign_getit.png";
// Marks the tip's fade sequence, so that opening another day's tip can stop it before starting a
// quicker fade.
constexpr int kTipActionTag = 2;
constexpr int kSignInEvent = 18;

// A null root gives null, so lookups can be chained without a test between them.
Node* find(Node* root, const std::string& name) { return root ? SlotFunction::seekNodeByName(root, name) : nullptr; }

// The negative zoom makes the widget shrink while pressed instead of growing.
void pressable(Widget* w) {
    w->setTouchEnabled(true);
    w->setPressedActionEnabled(true);
    w->setZoomScale(-0.1f);
}

// "Sign_getit.png" centred on a card's "Sign_frame", once.
void markTaken(Node* card) {
    Node* frame = find(card, "Sign_frame");
    if (!frame || frame->getChildByName("Sign_getit")) return;
    if (engine::Sprite* mark = engine::Sprite::create(kTaken)) {
        mark->setName("Sign_getit");
        const engine::Size s = frame->getContentSize();
        mark->setPosition(s.width / 2, s.height / 2);
        frame->addChild(mark, 5);
    }
}

// A null node is accepted, so unLock can pass its lookups straight in. The timeline runs from
// frame 0 once, without looping.
void playOnce(Node* node, const std::string& file) {
    if (!node) return;
    if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(file)) {
        node->runAction(t);
        t->gotoFrameAndPlay(0, false);
    }
}
} // namespace

SignIn::SignIn() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

SignIn* SignIn::create() { return engine::createAutoreleased<SignIn>(); }

// The request callbacks capture a plain this, so the requests made under this layer are removed
// before it is gone. Of the two sheets _Load adds, kSheet is the one dropped here; the frames of
// kLevelSheet stay in the cache.
SignIn::~SignIn() {
    ZQNetWorking::removeNetresquest(this);
    engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(kSheet);
    engine::TextureCache::instance().removeTextureForKey(kSheetPicture);
}

// Nothing of the calendar is built yet: the layout waits for the reply to link().
bool SignIn::init() {
    if (!ZQShowLayer::init()) return false;
    link();
    return true;
}

void SignIn::onExit() {
    ZQShowLayer::onExit();
    ZQNotification::post("N_LISTCALLBACK", nullptr);
}

// Bundles the name and picture lookups as functions, so the rules in SignInRules get their texts
// through this object and need not reach for the game's data themselves. Level names are looked up
// for the Multi kind, the same kind jumpTo enters.
SignInRules::Names SignIn::names() {
    SignInRules::Names n;
    n.level = [](int level) { return JsonData::getInstance()->getName(level, ZQMData::Multi); };
    n.levelPicture = [](int level) { return getLevelPath(level); };
    n.prop = [](int type) { return ZQProps::name(type); };
    return n;
}

std::string SignIn::getLevelPath(int level) { return SlotFunction::getLevelPath(level); }

// accessType "0" asks for the calendar; GetReward sends "1" to the same page to take the reward.
void SignIn::link() {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("accessType", "0").add("md5", data->md5key());
    ZQNetWorking::link_post(this, kPage, body.str(), "getSign",
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { htppRequestCallBack(c, r); });
}

// Builds the fixed part of the layer. A missing layout or node leaves its widget pointer without a
// target, which is why the later methods test take_, close_ and list_ before use.
void SignIn::_Load() {
    Node* root = engine::LayoutLoader::loadNode(kLayout);
    if (!root) return;
    addChild(root);
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(kSheet);
    frames.addSpriteFramesWithFile(kLevelSheet);
    AppStatistics::send(kSignInEvent, "");
    for (const char* light : {"Sign_light_0", "Sign_light_1"}) {
        Node* node = find(root, light);
        if (!node) continue;
        if (engine::Timeline* t = engine::LayoutLoader::loadTimeline("SignIn/SignLight.csb")) {
            node->runAction(t);
            t->gotoFrameAndPlay(0, true);
        }
    }
    // Looked up among the direct children of the root, while the close button and the list may sit
    // deeper.
    take_ = dynamic_cast<Widget*>(root->getChildByName("Sign_btn"));
    if (take_) {
        pressable(take_);
        take_->addClickEventListener([this](engine::Ref* s) { GetReward(s); });
        take_->setVisible(true);
        take_->setEnabled(false);  // until a calendar with today's row allows the take
    }
    close_ = dynamic_cast<Widget*>(find(root, "Sign_btn_close"));
    if (close_) {
        pressable(close_);
        close_->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    }
    list_ = dynamic_cast<engine::ListView*>(find(root, "list_day"));
    if (list_) {
        list_->setClippingEnabled(true);
        list_->setClippingType(engine::Layout::ClippingType::Scissor);
    }
}

// Keeps the two buttons exclusive: while the reward can be taken only the take button is shown,
// otherwise only the close button. It also sets taken_, which buildRow and GetReward read, so it
// has to run before the rows are built.
void SignIn::allowTake(bool allow) {
    taken_ = !allow;
    if (take_) {
        take_->setEnabled(allow);
        take_->setVisible(allow);
    }
    if (close_) {
        close_->setEnabled(!allow);
        close_->setVisible(!allow);
    }
}

// A lost connection uses its own dialog type and ignores msg; a refusal shows msg in a tips
// dialog. closeOnOk is true when the calendar itself could not be had, since there is nothing to
// show then, and false for a failed take, where the calendar stays open.
void SignIn::showFailure(bool connectionLost, const std::string& msg, bool closeOnOk) {
    csDialog* dialog = csDialog::create(connectionLost ? DialogConnectionLost : DialogTips);
    if (!dialog) return;
    if (!connectionLost) dialog->setText(msg);
    dialog->setOkCallBack([this, closeOnOk](engine::Ref* d) {
        onOK(d);
        if (closeOnOk) onClose(this);
    });
    addChild(dialog, kDialogZ);
}

void SignIn::onOK(engine::Ref* dialog) {
    if (auto* n = dynamic_cast<Node*>(dialog)) n->removeFromParent();
}

// Handles the calendar reply. Transport and parse failures end before the scene is built, with a
// dialog whose OK closes the layer; a refusal is reported after the scene is built.
void SignIn::htppRequestCallBack(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    if (!response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "SignIn");
        showFailure(true, "", true);
        return;
    }
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, response->getResponseData())) {
        showFailure(true, "", true);
        return;
    }
    _LoadScene();
    // "code" is optional in a calendar reply: without one the document is read as a calendar, and
    // only a code that is present and not a success counts as a refusal.
    if (ReplyRead::has(doc, "code") && !ReplyRead::isSuccess(doc)) {
        showFailure(false, ReplyRead::msg(doc), true);
        return;
    }
    std::optional<SignInRules::Calendar> calendar = SignInRules::readCalendar(doc);
    // Without today's row nothing can be taken: the close button is the way out.
    const bool canTake = calendar && calendar->canTake && calendar->todayIndex >= 0;
    // Runs even when no calendar could be read, so that the close button appears before the return
    // below.
    allowTake(canTake);
    if (!calendar) return;
    // days_ and todayIndex_ must be set before the loop, because building today's row opens its
    // tip, and the tip reads days_.
    days_ = calendar->days;
    todayIndex_ = calendar->todayIndex;
    for (size_t i = 0; i < days_.size(); ++i) {
        const int code = parseIntClamped(days_[i].code);
        // The taken mark goes by the day's code, not by its index. With today at 3, codes 0, 1 and
        // 2 are marked; the row of today itself is marked only when its reward can no longer be
        // taken.
        const bool today = static_cast<int>(i) == todayIndex_;
        buildRow(i, days_[i], today, code < calendar->today || (today && !canTake));
    }
    if (!list_) return;
    // MoveToIndex reads the width of the inner container, so the list is refreshed after the last
    // row is added and before the scroll.
    list_->refreshView();
    MoveToIndex(todayIndex_);
}

// Adds one day to the list. The card sits inside a plain Layout of the same size, so the row keeps
// its place in the list when showGet lifts the card out and can receive it again at the end.
void SignIn::buildRow(size_t index, const SignInRules::Day& day, bool today, bool taken) {
    if (!list_) return;
    const char* file = today ? "SignIn/SignItem_Today.csb" : "SignIn/SignItem.csb";
    Node* card = engine::LayoutLoader::loadNode(file);
    if (!card) return;
    card->setName(kCard);
    engine::Layout* row = engine::Layout::create();
    row->setContentSize(card->getContentSize());
    row->addChild(card);
    const int i = static_cast<int>(index);
    auto* shown = dynamic_cast<Widget*>(find(card, "shownode"));
    if (shown) {
        shown->setTouchEnabled(true);
        // Cards of other days pass their touches on, so that a drag beginning on one can still
        // reach the list.
        shown->setSwallowTouches(today);
        shown->addClickEventListener([this, i](engine::Ref* s) { showDayItemTip(s, i); });
    }
    // Codes count from 0 and pictures from 1: code "0" shows "Sign_day_1.png".
    if (auto* dayPicture = dynamic_cast<engine::Sprite*>(find(card, "Sign_day")))
        dayPicture->setSpriteFrame("Sign_day_" + std::to_string(parseIntClamped(day.code) + 1) + ".png");
    if (auto* bg = dynamic_cast<Widget*>(find(card, "btn_bg"))) {
        pressable(bg);
        bg->setSwallowTouches(false);
        // Only today's card can take the reward, and only while allowTake has left taken_ false.
        bg->setEnabled(today && !taken_);
        bg->addClickEventListener([this](engine::Ref* s) { GetReward(s); });
    }
    if (engine::Timeline* t = engine::LayoutLoader::loadTimeline(file)) {
        card->runAction(t);
        t->gotoFrameAndPlay(0, true);
        // Kept so that a successful take can freeze today's looping animation on its first frame.
        if (today) todayTimeline_ = t;
    }
    putRewardRows(card, day);
    putCardPicture(card, day);
    if (taken) markTaken(card);
    list_->pushBackCustomItem(row);
    // Today's tip opens without a tap. The row is already in the list by now, so the card has its
    // final parents when the tip is placed.
    if (today && shown) showDayItemTip(shown, i);
}

// Lists the rewards of a day inside "pel_content", one small layout per reward, with the type
// choosing the layout.
void SignIn::putRewardRows(Node* card, const SignInRules::Day& day) {
    Node* content = card->getChildByName("pel_content");
    if (!content) return;
    const SignInRules::Names n = names();
    const engine::Size box = content->getContentSize();
    const int count = static_cast<int>(day.rewards.size());
    for (int k = 0; k < count; ++k) {
        const SignInRules::Reward& reward = day.rewards[static_cast<size_t>(k)];
        const std::string file = SignInRules::rowLayout(reward.type);
        // A type without a layout is skipped, but count still includes it, so its position stays
        // empty and the other rows do not move up.
        if (file.empty()) continue;
        Node* row = engine::LayoutLoader::loadNode(file);
        if (!row) continue;
        row->setPosition(SignInRules::rowPosition(k, count, box.width, box.height));
        content->addChild(row);
        int type = 0;
        if (reward.type == "4" && SignInRules::propType(reward, type)) {
            Node* holder = find(row, "Prop_Icon");
            Node* icon = holder ? ZQProps::create(type) : nullptr;
            if (icon) {
                const engine::Size hs = holder->getContentSize(), is = icon->getContentSize();
                icon->setAnchorPoint({0.5f, 0.5f});
                icon->setPosition(hs.width / 2, hs.height / 2);
                // Each axis is scaled on its own so the icon fills the holder exactly: a 160 x 160
                // icon in an 80 x 40 holder gets 0.5 and 0.25. An icon without a size keeps its
                // scale.
                if (is.width > 0 && is.height > 0) icon->setScale(hs.width / is.width, hs.height / is.height);
                holder->addChild(icon);
            }
        }
        auto* value = dynamic_cast<engine::Text*>(row->getChildByName("txt_value"));
        if (!value) continue;
        value->setString(SignInRules::valueText(reward, n));
        Node* frame = find(row, "Sign_row");
        // The text may use three quarters of the row's frame. With a frame 200 wide the room is
        // 150, so a text 300 wide is scaled to 0.5, while one of 120 keeps its size.
        const float room = frame ? frame->getContentSize().width * 0.75f : 0;
        const float width = value->getContentSize().width;
        if (frame && width > room && width > 0) value->setScale(room / width);
    }
}

// Puts the day's main picture on the card by kind: a chip sprite for "0", a prop icon for "4", and
// a level picture cut to the frame's shape for "1" and "2". The names given to the nodes here are
// what the playback later searches for.
void SignIn::putCardPicture(Node* card, const SignInRules::Day& day) {
    Node* shown = find(card, "shownode");
    if (!shown) return;
    const SignInRules::CardPicture pic = SignInRules::cardPicture(day, names());
    const engine::Size size = shown->getContentSize();
    const engine::Vec2 middle{size.width / 2, size.height / 2};
    if (pic.kind == "0") {
        if (engine::Sprite* chips = engine::Sprite::createWithSpriteFrameName(pic.picture)) {
            chips->setPosition(middle);
            shown->addChild(chips);
        }
    } else if (pic.kind == "4") {
        int type = 0;
        Node* icon = ZQProps::parseType(pic.picture, type) ? ZQProps::create(type) : nullptr;
        if (icon) {
            icon->setAnchorPoint({0.5f, 0.5f});
            icon->setPosition(middle);
            shown->addChild(icon);
        }
    } else if (pic.kind == "1" || pic.kind == "2") {
        Node* stencil = find(card, "Sign_frame_stencil");
        engine::ClippingNode* clip = nullptr;
        if (stencil) {
            // Leaving its parent could drop the last reference to the stencil, so it is held until
            // the clipping node has been made from it.
            engine::RefPtr<Node> hold(stencil);
            stencil->setVisible(true);
            stencil->removeFromParent();
            clip = engine::ClippingNode::create(stencil);
            clip->setName("ClipingNode");
            // The clipping node takes over the stencil's size, position and anchor, and the
            // stencil is then centred inside it, so the cut-out keeps its geometry.
            clip->setContentSize(stencil->getContentSize());
            clip->setPosition(stencil->getPosition());
            clip->setAnchorPoint(stencil->getAnchorPoint());
            clip->setAlphaThreshold(0.5f);
            const engine::Size cs = clip->getContentSize();
            stencil->setPosition(cs.width / 2, cs.height / 2);
            shown->addChild(clip, 1);
            if (!shown->getChildByName("LevelImg") && !pic.picture.empty()) {
                if (engine::Sprite* level = engine::Sprite::createWithSpriteFrameName(pic.picture)) {
                    level->setName("LevelImg");
                    level->setAnchorPoint({0.5f, 0.5f});
                    level->setPosition(cs.width / 2, cs.height / 2);
                    const float w = level->getContentSize().width;
                    // One factor from the width serves both axes, so the picture keeps its
                    // proportions and the stencil cuts off what sticks out. A picture 200 wide in
                    // a clip 100 wide gets 0.5.
                    if (w > 0) level->setScale(cs.width / w);
                    clip->addChild(level);
                }
            }
        }
        // The icon is placed beside the clip at a higher z-order and so is not cut, while the lock
        // goes inside the clip and is. unLock finds them as "LockLock" and "Lock".
        if (pic.lockMark && clip) {
            if (Node* lockIcon = engine::LayoutLoader::loadNode("SignIn/Sign_lock_icon.csb")) {
                lockIcon->setName("LockLock");
                lockIcon->setPosition(clip->getPosition());
                lockIcon->setAnchorPoint(clip->getAnchorPoint());
                shown->addChild(lockIcon, 2);
            }
            if (Node* lock = engine::LayoutLoader::loadNode("SignIn/Sign_lock.csb")) {
                lock->setName("Lock");
                lock->setAnchorPoint({0.5f, 0.5f});
                const engine::Size cs = clip->getContentSize();
                lock->setPosition(cs.width / 2, cs.height / 2);
                clip->addChild(lock);
            }
        }
    }
    // The tag hangs on the parent of "shownode", one z-order above it, so showProp can empty
    // "shownode" without removing the tag. Its position therefore goes from the node's own space
    // through world space into the parent's.
    if (pic.freeMark && shown->getParent()) {
        if (engine::Sprite* tag = engine::Sprite::createWithSpriteFrameName("Sign_free.png")) {
            tag->setName("Sign_free_tag");
            tag->setPosition(shown->getParent()->convertToNodeSpace(shown->convertToWorldSpace(middle)));
            shown->getParent()->addChild(tag, shown->getLocalZOrder() + 1);
        }
    }
}

// Opens the tip of one day and sends the tips on other cards away, so one tip stands out at a
// time. An index outside days_ or a sender without a parent does nothing.
void SignIn::showDayItemTip(engine::Ref* sender, int day) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button || day < 0 || day >= static_cast<int>(days_.size()) || !button->getParent()) return;
    const std::string text = SignInRules::dayTip(days_[static_cast<size_t>(day)], names());
    if (list_) {
        for (Widget* row : list_->getItems()) {
            Node* tip = find(row, kTip);
            if (!tip || tip->getParent() == button->getParent()) continue;
            // The old fade is stopped first, as two fades would fight over the opacity. The new
            // name hides the leaving tip from later searches for kTip, and the time follows what
            // is still visible: from opacity 128 it takes about 0.15 s instead of 0.3 s.
            tip->stopActionByTag(kTipActionTag);
            tip->setName("Sign_DayTip_going");
            tip->runAction(engine::Sequence::create(
                {engine::Fade::out(0.3f * static_cast<float>(tip->getOpacity()) / 255.0f), engine::Detach::create()}));
        }
    }
    // A tip already on this card is removed at once, so a repeated tap starts a fresh one.
    Node* parent = button->getParent();
    while (Node* old = parent->getChildByName(kTip)) old->removeFromParent();
    Node* tip = engine::LayoutLoader::loadNode("SignIn/Sign_DayTip.csb");
    if (!tip) return;
    if (auto* label = dynamic_cast<engine::Text*>(find(tip, "txt_tip"))) label->setString(text);
    // The fade runs on the root of the tip, so opacity has to carry down to its label.
    SlotFunction::setAllOpacityEnabled(tip, true);
    tip->setName(kTip);
    const engine::Size bs = button->getContentSize();
    tip->setPosition(parent->convertToNodeSpace(button->convertToWorldSpace({bs.width / 2, bs.height / 2})));
    tip->setOpacity(0);
    // The tip is visible for about 4 s in all. The sequence only fades it out; the node stays in
    // the tree until another tip or showGet removes it.
    engine::Action* show = engine::Sequence::create(
        {engine::Fade::in(0.5f), engine::Delay::create(3.0f), engine::Fade::out(0.5f)});
    show->setTag(kTipActionTag);
    tip->runAction(show);
    parent->addChild(tip, 2);
}

// Scrolls the list horizontally toward the given row. When the rules return no offset, the list
// stays where it is.
void SignIn::MoveToIndex(int index) {
    if (!list_) return;
    const int rows = static_cast<int>(list_->getItemCount());
    std::optional<float> x = SignInRules::scrollOffset(index, rows, list_->getInnerContainerSize().width,
                                                       list_->getContentSize().width);
    if (x) list_->jumpToDestination({*x, 0});
}

// Serves both the take button and the button on today's card. taken_ is not set here but in
// showGet, after the server has agreed, so a failed take can be tried again.
void SignIn::GetReward(engine::Ref*) {
    ZQSound::getInstance()->playrEffic(effic_Button);
    if (taken_) return;
    // Clears any earlier busy layer first, so that at most one child carries kBusyTag.
    removeChildByTag(kBusyTag);
    if (Loading* busy = Loading::create(false, 1.5f)) addChild(busy, kDialogZ, kBusyTag);
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("accessType", "1").add("md5", data->md5key());
    ZQNetWorking::link_post(this, kPage, body.str(), "getSignInReward",
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onHtppRequestCallBack(c, r); });
}

// Handles the reply to a take. The busy layer goes first, so every way out below leaves the screen
// usable.
void SignIn::onHtppRequestCallBack(engine::HttpClient*, engine::HttpResponse* response) {
    removeChildByTag(kBusyTag);
    if (!response) return;
    if (!response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "SignIn");
        showFailure(true, "", false);
        return;
    }
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, response->getResponseData())) {
        showFailure(true, "", false);
        return;
    }
    // Unlike the calendar reply, this one must report success explicitly; a refusal shows its
    // message only when it carries a code.
    if (!ReplyRead::isSuccess(doc)) {
        if (ReplyRead::has(doc, "code")) showFailure(false, ReplyRead::msg(doc), false);
        return;
    }
    SlotFunction::setAllOpacityEnabled(this, true);
    if (Node* card = todayCard()) {
        if (todayTimeline_) todayTimeline_->gotoFrameAndPause(0);
        markTaken(card);
    }
    // When several entries carry "totalMoney", the last one counts. The balance itself is updated
    // in RefreshMoney, after the coins have flown.
    for (const rapidjson::Value& o : ReplyRead::httpParam(doc).GetArray())
        if (ReplyRead::has(o, "totalMoney")) totalMoney_ = ReplyRead::getText(o, "totalMoney");
    showGet();
}

// Once the card is lifted, its row no longer contains it, so the held card is asked for before the
// list is searched.
Node* SignIn::todayCard() const {
    if (!list_ || todayIndex_ < 0) return nullptr;
    if (lifted_) return lifted_.get();
    const std::vector<Widget*> rows = list_->getItems();
    if (static_cast<size_t>(todayIndex_) >= rows.size()) return nullptr;
    return rows[static_cast<size_t>(todayIndex_)]->getChildByName(kCard);
}

// Starts the playback by moving today's card from the list to this layer and enlarging it. Without
// a card there is nothing to play, and the layer closes at once.
void SignIn::showGet() {
    Node* card = todayCard();
    if (!card || todayIndex_ < 0 || static_cast<size_t>(todayIndex_) >= days_.size()) {
        onClose(this);
        return;
    }
    if (auto* bg = dynamic_cast<Widget*>(find(card, "btn_bg"))) bg->setEnabled(false);
    taken_ = true;
    while (Node* tip = find(card, kTip)) tip->removeFromParent();
    // The reference must be taken before the card leaves its row, or the removal could destroy it.
    // Removing without cleanup keeps the card's actions.
    lifted_ = card;
    card->removeFromParentAndCleanup(false);
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(360, 640);
    addChild(card, 3);
    if (take_) take_->setEnabled(false);
    const SignInRules::Day& day = days_[static_cast<size_t>(todayIndex_)];
    // An unlocked level is announced now, ahead of its animation. A free level is only remembered:
    // freeLevel_ decides in EndByList whether the layer closes or the game is entered.
    for (const SignInRules::Reward& r : day.rewards) {
        if (r.type == "2") ZQNotification::post("N_UNLOCKLEVEL", engine::BoxedInt::create(parseIntClamped(r.number)));
        else if (r.type == "1") freeLevel_ = parseIntClamped(r.number);
    }
    playback_ = SignInRules::playbackOrder(day);
    card->runAction(engine::Sequence::create(
        {engine::Scale::to(0.5f, 1.5f), engine::Call::create([this] { EndByList(); })}));
}

// The delay runs on this layer rather than on the card, so moving the card between parents does
// not disturb it.
void SignIn::after(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create({engine::Delay::create(seconds), engine::Call::create(std::move(fn))}));
}

// Takes one step of the playback. For a queue of types "0" and "4", the first call flies the
// coins, RefreshMoney calls again for the prop, and showProp calls a third time to find the queue
// empty. Every branch must lead to another call, or the layer would never finish.
void SignIn::EndByList() {
    if (playback_.empty()) {
        if (freeLevel_ == -1) {
            if (lifted_ && list_ && todayIndex_ < static_cast<int>(list_->getItemCount())) {
                Node* card = lifted_.get();
                card->removeFromParentAndCleanup(false);  // a prop's pulse plays on
                // Undoes the centring and the 1.5 scale of showGet, so the card fits its row
                // again.
                card->setAnchorPoint({0, 0});
                card->setPosition(0, 0);
                card->setScale(1);
                list_->getItems()[static_cast<size_t>(todayIndex_)]->addChild(card);
            }
            after(1.0f, [this] { onClose(this); });
        } else {
            after(1.0f, [this] { jumpTo(); });
        }
        return;
    }
    // A copy, not a reference, since the erase below destroys the element.
    const SignInRules::Reward reward = playback_.front();
    playback_.erase(playback_.begin());
    // Without a card no effect can be shown, so the rest of the queue is run down until the end
    // step is reached.
    if (!lifted_) {
        EndByList();
        return;
    }
    if (reward.type == "0") {
        auto* effects = new ZQAnimation();
        // A failed init releases the object by hand, as autorelease has not been called yet, and
        // the playback moves on.
        if (!effects->init()) {
            effects->release();
            EndByList();
            return;
        }
        effects->autorelease();
        addChild(effects, 3);
        ZQAnimation* fx = effects;
        // Two callbacks are chained: the amount display starts the coin flight, and the end of the
        // flight calls RefreshMoney, which continues the queue.
        fx->ShowGetMoney(100000, parseIntClamped(reward.number), false,
                         [this, fx](engine::Ref*) {
                             fx->Gold_Fly(0.3f, CustomsScene::Point_Money, 0.4f,
                                          [this](engine::Ref* s) { RefreshMoney(s); });
                         },
                         "nub1.fnt", {360, 580}, 1.0f, 0);
    } else if (reward.type == "1") {
        showFree();
    } else if (reward.type == "2") {
        unLock();
    } else if (reward.type == "4") {
        showProp(reward.number);
    } else {
        EndByList();
    }
}

// Uses the total from the server instead of adding the reward locally. An empty total leaves the
// balance alone, but the playback goes on either way.
void SignIn::RefreshMoney(engine::Ref*) {
    if (!totalMoney_.empty()) ZQMData::getInstance()->updateMoney(parseIntClamped(totalMoney_));
    EndByList();
}

// Turns the free tag once in 1 s and waits 0.3 s more. A card without the tag goes straight to the
// next reward.
void SignIn::showFree() {
    Node* tag = find(lifted_.get(), "Sign_free_tag");
    if (!tag) {
        EndByList();
        return;
    }
    tag->runAction(engine::Sequence::create({engine::Rotate::by(1.0f, 360), engine::Delay::create(0.3f),
                                             engine::Call::create([this] { EndByList(); })}));
}

// Plays both lock animations and waits for the lock's length plus 1 s. The timeline is loaded a
// second time only to measure it: 60 frames at 1/60 s each give a wait of 2 s. If it cannot be
// loaded, the wait is 1 s.
void SignIn::unLock() {
    Node* card = lifted_.get();
    playOnce(find(card, "LockLock"), "SignIn/Sign_lock_icon.csb");
    playOnce(find(card, "Lock"), "SignIn/Sign_lock.csb");
    float wait = 1.0f;
    if (engine::Timeline* lock = engine::LayoutLoader::loadTimeline("SignIn/Sign_lock.csb")) {
        engine::RefPtr<engine::Timeline> hold(lock);
        wait += static_cast<float>(lock->getDuration()) * lock->getFrameInterval();
    }
    after(wait, [this] { EndByList(); });
}

// Replaces whatever "shownode" holds with a large prop icon that pulses twice. An unreadable type
// leaves the node empty, and the playback still continues.
void SignIn::showProp(const std::string& propType) {
    Node* shown = find(lifted_.get(), "shownode");
    if (shown) {
        shown->removeAllChildren();
        int type = 0;
        Node* icon = ZQProps::parseType(propType, type) ? ZQProps::create(type) : nullptr;
        if (icon) {
            const engine::Size box = shown->getContentSize(), own = icon->getContentSize();
            icon->setAnchorPoint({0.5f, 0.5f});
            icon->setPosition(box.width / 2, box.height / 2);
            float s = 1;
            // Fits the icon to 80% of the tighter side: a 100 x 100 icon in a 200 x 100 box gets
            // 0.8, and the pulse peaks at 0.96, still inside the box.
            if (own.width > 0 && own.height > 0) s = 0.8f * std::min(box.width / own.width, box.height / own.height);
            icon->setScale(s);
            icon->setName("PropPulse");
            shown->addChild(icon);
            icon->runAction(engine::Repeat::create(
                engine::Sequence::create({engine::Scale::to(0.4f, s * 1.2f), engine::Scale::to(0.4f, s)}), 2));
        }
    }
    // Continues before the 1.6 s pulse is over, which is why EndByList puts the card back without
    // cleanup.
    after(0.5f, [this] { EndByList(); });
}

// The other ending of the playback, used in place of onClose when a reward of type "1" set
// freeLevel_.
void SignIn::jumpTo() {
    if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(freeLevel_, "-1", ZQMData::Multi);
}
