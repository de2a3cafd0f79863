/*
 * Builds a banner from a loaded layout by filling two named holders: a rich text line with the
 * winner, room and amount, and a masked picture fetched from the network. Without the layout
 * init() fails, while a missing holder just leaves its part out. Everything is set up once in
 * init(), and the node holds no state of its own afterwards.
 */
#include "game/lobby/act_bannerTips.h"

#include "engine/scene/Label.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/RichText.h"
#include "game/framework/SlotFunction.h"
#include "game/ui/NetSprite.h"

namespace {
constexpr const char* kFont = "fonts/arial.ttf";
constexpr const char* kBoldFont = "fonts/arialbd.ttf";
constexpr engine::Color3B kText{64, 5, 5};
constexpr engine::Color3B kName{23, 68, 67};
constexpr uint8_t kOpaque = 255;

// The amount as a small bitmap-font label, in a node of its scaled size so the
// line flows around what shows.
engine::Node* amountNode(int amount) {
    // The content size does not include the scale, so the box multiplies it in: a label of 400 by
    // 80 at 0.25 gives a box of 100 by 20. Without that the rich text would reserve four times the
    // width.
    engine::Label* label = engine::Label::createWithBMFont(act_bannerTips::kAmountFont, SlotFunction::convertEnNub(amount));
    engine::Node* box = engine::Node::create();
    // Without the font the box stays empty, and the rest of the line still shows.
    if (!label) return box;
    label->setScale(act_bannerTips::kAmountScale);
    label->setAnchorPoint({0, 0});
    label->setPosition(0, 0);
    const engine::Size size = label->getContentSize();
    box->setContentSize({size.width * act_bannerTips::kAmountScale, size.height * act_bannerTips::kAmountScale});
    box->addChild(label);
    return box;
}
} // namespace

act_bannerTips* act_bannerTips::create(const std::string& userName, const std::string& headCode, int amount,
                                       const std::string& levelName) {
    return engine::createAutoreleased<act_bannerTips>(userName, headCode, amount, levelName);
}

bool act_bannerTips::init(const std::string& userName, const std::string& headCode, int amount,
                          const std::string& levelName) {
    if (!Node::init()) return false;
    engine::Node* root = engine::LayoutLoader::loadNode(kLayout);
    if (!root) return false;
    root->setPosition(0, 0);
    addChild(root);

    if (engine::Node* holder = SlotFunction::seekNodeByName(root, "txt_pel")) {
        const engine::Size size = holder->getContentSize();
        engine::RichText* text = engine::RichText::create();
        // Turns off sizing to the content, so the size set next holds and the text wraps inside
        // the holder.
        text->ignoreContentAdaptWithSize(false);
        text->setContentSize(size);
        text->setAnchorPoint({0.5f, 0.5f});
        text->setPosition(size.width / 2, size.height / 2);
        // The elements show in the order they are pushed, so each piece carries its own spaces:
        // Congratulate Ann in "Gold" winning, then the amount, then JACKPOT. The amount is a
        // custom node because it uses a bitmap font.
        text->pushBackElement(engine::RichElementText::create(1, kText, kOpaque, "Congratulate ", kFont, 24));
        text->pushBackElement(engine::RichElementText::create(2, kName, kOpaque, userName, kBoldFont, 28));
        // The room name is data, never a format.
        text->pushBackElement(
            engine::RichElementText::create(3, kText, kOpaque, " in \"" + levelName + "\" winning ", kBoldFont, 24));
        text->pushBackElement(
            engine::RichElementCustomNode::create(4, engine::Color3B::white(), kOpaque, amountNode(amount)));
        text->pushBackElement(engine::RichElementText::create(5, kText, kOpaque, " JACKPOT", kFont, 24));
        holder->addChild(text);
    }

    if (engine::Node* frame = SlotFunction::seekNodeByName(root, "pel_head")) {
        if (NetSprite* head = NetSprite::create()) {
            const engine::Size size = frame->getContentSize();
            // The mask shapes the picture, which is sized to the frame and centred in it by its
            // middle anchor.
            head->setClipImg(kMask, 0);
            head->LoadWithNet(headCode, true, NetSprite::Head);
            head->setContentSize(size);
            head->setAnchorPoint({0.5f, 0.5f});
            head->setPosition(size.width / 2, size.height / 2);
            frame->addChild(head);
        }
    }
    return true;
}
