/*
 * Builds banners by loading a layout, finding its nodes by name and filling them in. Both kinds
 * use the same two helpers: putText for the wording that DailyTaskRules composes and
 * coverWithButton for the tap. The overload that takes a record only unpacks its fields for the
 * full create. Once the layout is loaded, a named node that is not found is skipped and the rest
 * of the banner is still built.
 */
#include "game/economy/DailyTaskTips.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "game/economy/DailyTaskRules.h"
#include "game/economy/ZQProps.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

using engine::Node;

namespace {
constexpr const char* kFont = "fonts/arial.ttf";
constexpr float kFontSize = 32;
const engine::Color4B kTextColour{76, 17, 11, 255};

// A transparent button over "bannerTips_bg" that runs the tap.
void coverWithButton(Node* root, const DailyTaskTips::Tap& onTap) {
    Node* bg = SlotFunction::seekNodeByName(root, "bannerTips_bg");
    if (!bg) return;
    engine::Button* cover = engine::Button::create("2x2_blank.png", "2x2_blank.png", "2x2_blank.png");
    if (!cover) return;
    // Lets the blank image stretch to the size set next instead of keeping its own.
    cover->setScale9Enabled(true);
    cover->setContentSize(bg->getContentSize());
    cover->setAnchorPoint({0, 0});
    cover->setPosition(0, 0);
    cover->setTouchEnabled(true);
    cover->setName("bannerTips_btn");
    // The listener outlives this call while onTap is only a reference, so it needs its own copy.
    DailyTaskTips::Tap tap = onTap;
    cover->addClickEventListener([tap](engine::Ref* sender) {
        // Calling an empty std::function throws, so a banner made without a callback ignores the
        // tap.
        if (tap) tap(sender);
    });
    bg->addChild(cover);
}

// The banner's text in "txt_pel", anchored at its middle-left point: as wide
// as "txt_pel", or (`wrapWhenWider`) wrapped to its size only when wider.
engine::Text* putText(Node* root, const std::string& text, bool wrapWhenWider) {
    Node* holder = SlotFunction::seekNodeByName(root, "txt_pel");
    if (!holder) return nullptr;
    engine::Text* label = engine::Text::create(text, kFont, kFontSize);
    if (!label) return nullptr;
    label->setTextColor(kTextColour);
    const engine::Size size = holder->getContentSize();
    // Without wrapWhenWider the width is fixed even for short text. Otherwise the label is
    // measured first, while it has no text area, and gets the holder's size only if its single
    // line is too wide.
    if (!wrapWhenWider) label->setTextAreaSize({size.width, 0});
    else if (label->getContentSize().width > size.width) label->setTextAreaSize(size);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(0, size.height / 2);
    label->setName("txt_banner");
    holder->addChild(label);
    return label;
}
} // namespace

// The two unnamed numbers, type and otherNum in the header, do not affect the banner.
Node* DailyTaskTips::create(const std::string& taskname, int, int gearNum, int ask, int, int gear, int number,
                            bool finished, const Tap& onTap) {
    Node* root = engine::LayoutLoader::loadNode(kTaskLayout);
    if (!root) return nullptr;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    // The sheet must be in the cache before a frame is asked for by name. Frame names start at 0
    // and gear at 1, so gear 3 shows gear_icon_2.png.
    if (auto* icon = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(root, "icon")))
        icon->setSpriteFrame("gear_icon_" + std::to_string(gear - 1) + ".png");
    if (Node* got = SlotFunction::seekNodeByName(root, "Get_icon")) got->setVisible(finished);
    if (auto* index = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root, "txt_index")))
        index->setString(std::to_string(number) + ".");
    putText(root, DailyTaskRules::taskBannerText(taskname, gearNum, ask, finished), false);
    coverWithButton(root, onTap);
    return root;
}

Node* DailyTaskTips::createReward(int chips, int propType, int, const Tap& onTap) {
    Node* root = engine::LayoutLoader::loadNode(kRewardLayout);
    if (!root) return nullptr;
    coverWithButton(root, onTap);
    if (Node* head = SlotFunction::seekNodeByName(root, "pel_head")) {
        if (engine::Sprite* gift = engine::Sprite::create("effect/gift/shop_gift_9.png")) {
            const engine::Size box = head->getContentSize();
            const engine::Size own = gift->getContentSize();
            // The smaller ratio keeps the gift's proportions and fits it into 110% of the head
            // box: a 200x100 sprite in a 100x100 box gets min(0.55, 1.1) = 0.55. The test keeps a
            // sprite without size from dividing by zero.
            if (own.width > 0 && own.height > 0)
                gift->setScale(std::min(box.width * 1.1f / own.width, box.height * 1.1f / own.height));
            gift->setPosition(box.width / 2, box.height / 2);
            head->addChild(gift);
        }
    }
    // A negative propType stands for no prop: no name is looked up, and rewardBannerText leaves
    // the prop out.
    const std::string name = propType >= 0 ? ZQProps::name(propType) : "";
    putText(root, DailyTaskRules::rewardBannerText(chips, propType, name), true);
    return root;
}

// gearNum goes before ask; both are ints, so swapping them would still compile but print the
// progress reversed. Only the value 1 of "isFinished" makes a finished banner.
Node* DailyTaskTips::create(const rapidjson::Value& task, const Tap& onTap) {
    return create(ReplyRead::getText(task, "taskname"), ReplyRead::getInt(task, "type"),
                  ReplyRead::getInt(task, "gearNum"), ReplyRead::getInt(task, "ask"),
                  ReplyRead::getInt(task, "otherNum"), ReplyRead::getInt(task, "gear"),
                  ReplyRead::getInt(task, "number"), ReplyRead::getInt(task, "isFinished") == 1, onTap);
}
