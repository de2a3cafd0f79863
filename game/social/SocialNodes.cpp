/*
 * Reads server replies for the social screens and builds the pictures, rows, overlays and dialogs
 * they show. A reply passes through read(), or through readAnswer() when failures should also
 * bring up a dialog; its "param" can then go to joinFirst() or openGiftShop(), which act on the
 * first usable element. The functions keep no state of their own: what they create is added to a
 * parent or returned for the caller to add. Most accept null nodes and then do nothing, so the
 * result of a lookup can be passed straight on.
 */
#include "game/social/SocialNodes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/UILabelParent.h"
#include "engine/widgets/Widget.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"
#include "game/ui/NetSprite.h"
#include "game/social/FriendsLayer.h"
#include "game/social/LikeCooldown.h"
#include "game/social/PlayerRecord.h"
#include "game/social/SocialScreens.h"

namespace SocialNodes {

// Tests from the outside in: transport, JSON, envelope. After a transport failure `doc` has not
// been touched. Ok says only that "code" is there, not that the server agreed, so callers such as
// SelectHead still test for success.
ReplyState read(engine::HttpResponse* response, rapidjson::Document& doc) {
    if (!response || !response->isSucceed()) {
        engine::log("response failed");
        if (response) engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        return ReplyState::TransportFailed;
    }
    if (!ReplyRead::parse(doc, response->getResponseData())) return ReplyState::Unparsable;
    // The object test must come first, since members can be looked up only in an object. A body of
    // [1] gives NoEnvelope, {"code":0} gives Ok.
    if (!doc.IsObject() || !ReplyRead::has(doc, "code")) return ReplyState::NoEnvelope;
    return ReplyState::Ok;
}

// Null also when a node of that name exists but is not a widget.
engine::Widget* widget(engine::Node* root, const std::string& name) {
    return root ? dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(root, name)) : nullptr;
}

engine::Widget* pressable(engine::Node* root, const std::string& name) {
    engine::Widget* w = widget(root, name);
    if (w) {
        w->setTouchEnabled(true);
        w->setPressedActionEnabled(true);
        w->setZoomScale(-0.1f);
    }
    return w;
}

// A missing node, or one that is not a UILabelParent, is passed over silently, so a layout may
// leave out a label.
void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (!root) return;
    if (auto* label = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(root, name)))
        label->setUILabelString(text);
}

// The holder comes back even if the head or the frame could not be created, so the caller can add
// and place it without a check.
engine::Node* picture(const std::string& headCode, const engine::Size& size, const std::string* vipLevel, int frameKind) {
    engine::Layout* holder = engine::Layout::create();
    holder->setContentSize(size);
    NetSprite* head = NetSprite::create();
    if (head) {
        head->LoadWithNet(headCode, true, NetSprite::Head);
        // Sized after the load call, so a size set by that call does not stay.
        head->setContentSize(size);
        head->setAnchorPoint({0.5f, 0.5f});
        head->setPosition(size.width / 2, size.height / 2);
        holder->addChild(head);
    }
    if (vipLevel) {
        if (HeadFrame* frame = HeadFrame::create()) {
            // Must be off before the size is set, or the widget would keep following the size of
            // its own content.
            frame->ignoreContentAdaptWithSize(false);
            frame->setContentSize(size);
            frame->ChangeHeadFrame(*vipLevel, frameKind);
            frame->setAnchorPoint({0.5f, 0.5f});
            frame->setPosition(size.width / 2, size.height / 2);
            holder->addChild(frame, 1);
        }
    }
    return holder;
}

// `item` is written in both cases, null on failure. On success the cell owns it, so the pointer is
// good only while the cell lives and keeps its child.
engine::Widget* row(const std::string& file, engine::Node*& item) {
    item = engine::LayoutLoader::loadNode(file);
    if (!item) return nullptr;
    engine::Layout* cell = engine::Layout::create();
    cell->setContentSize(item->getContentSize());
    cell->addChild(item);
    return cell;
}

std::string toJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    value.Accept(w);
    return buf.GetString();
}

// Only the centre counts. A node 100 wide whose left edge is at world x 0 has its centre at 50, so
// a rectangle starting at x 40 still accepts it, given that the height fits.
bool centreInside(engine::Node* node, const engine::Rect& visible) {
    if (!node) return false;
    engine::Size s = node->getContentSize();
    engine::Vec2 centre = node->convertToWorldSpace({s.width / 2, s.height / 2});
    return visible.containsPoint(centre);
}

engine::Node* busy(engine::Node* parent, int z, int tag, const std::string& name, float wait,
                   std::function<void()> onGiveUp) {
    if (!parent) return nullptr;
    Loading* overlay = Loading::create(false, 1.5f);
    if (!overlay) return nullptr;
    overlay->setTag(tag);
    if (!name.empty()) overlay->setName(name);
    parent->addChild(overlay, z);
    // With a wait of 0 or less no timer runs, and the caller has to remove the overlay itself.
    if (wait > 0)
        overlay->runAction(engine::Sequence::create(
            {engine::Delay::create(wait), engine::Call::create([overlay, onGiveUp = std::move(onGiveUp)] {
                 // The overlay goes first; the callback's owner stays alive through its parent's hold.
                 engine::RefPtr<engine::Node> owner(overlay->getParent());
                 // Removing the overlay destroys its action and with it this lambda's captures, so
                 // the callback is copied to the stack first. It runs after the removal, so it may
                 // put up a new overlay with the same tag.
                 std::function<void()> run = onGiveUp;
                 overlay->removeFromParentAndCleanup(true);
                 if (run) run();
             })}));
    return overlay;
}

engine::Node* dialog(engine::Node* parent, int type, const std::string& text, int z,
                     std::function<void(engine::Ref*)> ok) {
    if (!parent) return nullptr;
    // The cast is unchecked: `type` must be a value of csDialogType.
    csDialog* d = csDialog::create(static_cast<csDialogType>(type));
    if (!d) return nullptr;
    if (!text.empty()) d->setText(text);
    // Both buttons get the same callback, which receives the dialog and can remove it, as
    // SelectHead::onOK does.
    d->setOkCallBack(ok);
    d->setCloseCallBack(ok);
    parent->addChild(d, z);
    return d;
}

// Given {"checkpoint":3}, then {"tablesize":"5","checkpoint":0}, then
// {"tablesize":"9","checkpoint":4}, the first lacks a table size, the second fails the positive
// test, and the third starts level 4 with "9".
bool joinFirst(const rapidjson::Value& param) {
    if (!param.IsArray()) return false;
    for (const auto& element : param.GetArray()) {
        const rapidjson::Value* table = ReplyRead::find(element, "tablesize");
        const rapidjson::Value* level = ReplyRead::find(element, "checkpoint");
        if (!table || !level) continue;
        // The fallback of 0 sends an unreadable level into the same refusal as a level that is not
        // positive.
        const int number = ReplyRead::asInt(level, 0);
        if (number <= 0) continue;
        if (GameScene* root = GameScene::getInstance())
            root->swithToGameLoad(number, ReplyRead::asText(table), ZQMData::Multi);
        return true;
    }
    return false;
}

bool readAnswer(engine::Node* owner, engine::HttpResponse* response, rapidjson::Document& doc, const char* screen,
                int z, std::function<void(engine::Ref*)> ok) {
    const ReplyState state = read(response, doc);
    if (state == ReplyState::TransportFailed) ZQNetWorking::reportFailure(response, screen);
    // JSON without an envelope shows no dialog and only returns false. With a null owner the
    // failure is still reported, but no dialog appears.
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable)
        dialog(owner, DialogConnectionLost, "", z, std::move(ok));
    return state == ReplyState::Ok;
}

// Adds a head without removing an earlier one, unlike framedHead(), so a panel that is refreshed
// must be cleared first.
void headInto(engine::Node* panel, const std::string& headCode) {
    if (!panel) return;
    NetSprite* head = NetSprite::create();
    if (!head) return;
    head->LoadWithNet(headCode, true, NetSprite::Head);
    head->setContentSize(panel->getContentSize());
    head->setAnchorPoint(panel->getAnchorPoint());
    head->setPosition(0, 0);
    panel->addChild(head);
}

// PlayerRecord decides the case; this applies it. Dim changes only brightness and the enabled
// flag, the other cases only visibility, so a later state does not undo an earlier dimming. Either
// button may be null.
void friendButtons(engine::Widget* add, engine::Widget* remove, const std::string& state) {
    switch (PlayerRecord::friendButtons(state)) {
    case PlayerRecord::FriendButtons::Dim:
        for (engine::Widget* w : {add, remove})
            if (w) {
                w->setBright(false);
                w->setEnabled(false);
            }
        break;
    case PlayerRecord::FriendButtons::Remove:
        if (remove) remove->setVisible(true);
        if (add) add->setVisible(false);
        break;
    case PlayerRecord::FriendButtons::Add:
        if (add) add->setVisible(true);
        if (remove) remove->setVisible(false);
        break;
    case PlayerRecord::FriendButtons::Hidden:
        for (engine::Widget* w : {add, remove})
            if (w) w->setVisible(false);
        break;
    }
}

void likeFlight(engine::Node* button, engine::Node* icon, std::function<void()> arrived) {
    // With nowhere to fly from, the callback runs at once, so the caller's next step is not lost.
    if (!button || !button->getParent()) {
        if (arrived) arrived();
        return;
    }
    engine::Layout* node = engine::Layout::create();
    node->setPosition(button->getPosition());
    // A sibling of the button, so the button's position can be used unchanged.
    button->getParent()->addChild(node, 1);
    const float first[] = {4.55f, 0.7f, 1.5f, 1.0f};
    const float second[] = {4.75f, 0.7f, 1.5f, 0.7f, 1.0f};
    // Each heart starts at scale 0.7 and steps through its list. The first takes 4 x 0.27 = 1.08
    // s, the second 5 x 0.21 = 1.05 s, so the delay of 1.08 s below lets both finish. If the image
    // is missing, the flight and its callback still run.
    auto heart = [node](const float* scales, size_t n, float step, int z) {
        engine::Sprite* s = engine::Sprite::create("effect/give_likes.png");
        if (!s) return;
        s->setScale(0.7f);
        std::vector<engine::FiniteTimeAction*> steps;
        for (size_t i = 0; i < n; ++i) steps.push_back(engine::Scale::to(step, scales[i]));
        s->runAction(engine::Sequence::create(steps));
        node->addChild(s, z);
    };
    heart(first, 4, 0.27f, 0);
    heart(second, 5, 0.21f, 1);
    engine::Vec2 target = node->getPosition();
    // The move works in the coordinates of the node's parent, so the icon's centre goes through
    // world space into that space. Without an icon the target is the present position, and the
    // timing stays the same.
    if (icon) target = node->getParent()->convertToNodeSpace(SlotFunction::convertWorldByPoint(icon, {0.5f, 0.5f}));
    // The callback comes 1.08 + 0.4 = 1.48 s after the start, and the node then removes itself
    // with both hearts. If the node is removed earlier, its actions stop and `arrived` does not
    // run.
    node->runAction(engine::Sequence::create({engine::Delay::create(1.08f), engine::Move::to(0.4f, target),
                                              engine::Call::create([arrived = std::move(arrived)] {
                                                  if (arrived) arrived();
                                              }),
                                              engine::Detach::create()}));
}

void frameBackground(engine::Node* panel) {
    if (!panel) return;
    // The sheet must be loaded first, because both sprites below are created by frame name.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(FriendsLayer::kSheet);
    const engine::Size size = panel->getContentSize();
    if (engine::NineSliceSprite* fill = engine::NineSliceSprite::createWithSpriteFrameName("bg.png")) {
        fill->setAnchorPoint({0, 0});
        fill->setPosition(0, 0);
        fill->setContentSize(size);
        panel->addChild(fill);
    }
    if (engine::NineSliceSprite* top = engine::NineSliceSprite::createWithSpriteFrameName("bg1.png")) {
        // Only the width is stretched to the panel; the height stays that of the frame. The
        // top-centre anchor then hangs the strip from the upper edge.
        top->setContentSize({size.width, top->getContentSize().height});
        top->setAnchorPoint({0.5f, 1});
        top->setPosition(size.width / 2, size.height);
        panel->addChild(top, 1);
    }
}

bool rowLight(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return false;
    // The light is looked for only among the button's direct siblings. A row without one still
    // reports the end of the touch, so callers can act on true alone.
    engine::Node* light = button->getParent() ? button->getParent()->getChildByName("Pel_light") : nullptr;
    switch (type) {
    case engine::Widget::TouchEventType::Began:
        if (light) light->setVisible(true);
        return false;
    case engine::Widget::TouchEventType::Cancelled:
        if (light) light->setVisible(false);
        return false;
    case engine::Widget::TouchEventType::Ended:
        if (light) light->setVisible(false);
        return true;
    default: return false;
    }
}

engine::RadialProgress* cooldownOverlay(engine::Widget* button, const std::string& frame) {
    if (!button) return nullptr;
    // The frame must already be in the sprite frame cache; this function loads no sheet.
    engine::Sprite* grey = engine::Sprite::createWithSpriteFrameName(frame);
    if (!grey) return nullptr;
    // 128 of 255 tints the sprite to about half brightness, and 230 of 255 leaves it about 90
    // percent opaque over the button.
    grey->setColor({128, 128, 128});
    grey->setOpacity(230);
    engine::RadialProgress* overlay = engine::RadialProgress::create(grey);
    if (!overlay) return nullptr;
    overlay->setReverseDirection(true);
    overlay->setPercentage(0);
    overlay->setPosition(SlotFunction::getContentPoint(button, {0.5f, 0.5f}));
    button->addChild(overlay);
    return overlay;
}

// Copies the state of one moment and does not advance the cool-down, so it has to be called again
// as time passes. Either pointer may be null, including the null that cooldownOverlay() can
// return.
void showCooldown(const LikeCooldown& cooldown, engine::RadialProgress* overlay, engine::Widget* button) {
    if (overlay) overlay->setPercentage(cooldown.percent());
    if (!button) return;
    button->setEnabled(!cooldown.running());
    button->setBright(!cooldown.running());
}

NetSprite* framedHead(engine::Node* frameImage, const std::string& headCode, NetSprite* previous) {
    // Removed even when no new head follows. The caller must replace its stored pointer with the
    // result, null included, because the old sprite may be gone.
    if (previous) previous->removeFromParent();
    if (!frameImage) return nullptr;
    NetSprite* head = NetSprite::create();
    if (!head) return nullptr;
    head->LoadWithNet(headCode, true, NetSprite::Head);
    head->setContentSize(frameImage->getContentSize());
    head->setAnchorPoint({0.5f, 0.5f});
    head->setPosition(SlotFunction::getContentPoint(frameImage, {0.5f, 0.5f}));
    frameImage->addChild(head, -1);
    return head;
}

bool openGiftShop(const rapidjson::Value& param, const std::string& seeUserCode, const std::string& roomCode,
                  std::function<void(const std::string&)> refreshChips) {
    if (!param.IsArray()) return false;
    for (const auto& element : param.GetArray()) {
        // Elements that are not objects are passed over; the first object decides the result, and
        // later ones are not tried.
        if (!element.IsObject()) continue;
        SocialScreens::Args args;
        args.seeUserCode = seeUserCode;
        args.roomCode = roomCode;
        args.json = toJson(element);
        // Moving inside the loop is sound only because each path after it returns. A change that
        // goes on to the next element would hand over an empty callback.
        args.refreshChips = std::move(refreshChips);
        engine::Node* shop = SocialScreens::create(SocialScreens::Screen::chip_shop, args);
        GameScene* root = GameScene::getInstance();
        if (!shop || !root || !root->getCurrentScreen()) return false;
        root->getCurrentScreen()->addChild(shop, 10);
        return true;
    }
    return false;
}

} // namespace SocialNodes
