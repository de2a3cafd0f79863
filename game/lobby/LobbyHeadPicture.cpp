/*
 * Puts a tappable frame and a network-loaded face picture into a holder node, both filled from the
 * ZQMData singleton. build names the two children, and refreshFrame and reload find them again by
 * those names, so no pointer is kept between calls. With a null holder, or before build has run,
 * those two do nothing.
 */
#include "game/lobby/LobbyHeadPicture.h"

#include "engine/widgets/Widget.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/ui/HeadFrame.h"
#include "game/ui/NetSprite.h"

namespace {
constexpr const char* kFrame = "img_head_frame";
constexpr const char* kFace = "img_face";
} // namespace

engine::Node* LobbyHeadPicture::build(engine::Node* holder, std::function<void()> onTap) {
    if (!holder) return nullptr;
    ZQMData* data = ZQMData::getInstance();
    const engine::Size size = holder->getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    // Removing the old pair first lets build run again on the same holder without stacking copies.
    holder->removeChildByName(kFrame);
    holder->removeChildByName(kFace);

    HeadFrame* frame = HeadFrame::create();
    if (frame) {
        frame->setName(kFrame);
        // Otherwise the widget would follow its image's own size and not the holder's size set
        // next.
        frame->ignoreContentAdaptWithSize(false);
        frame->setContentSize(size);
        frame->setAnchorPoint({0.5f, 0.5f});
        frame->setPosition(centre);
        frame->setTouchEnabled(true);
        frame->ChangeHeadFrame(data->vipLevel, 0);
        frame->addTouchEventListener([onTap](engine::Ref*, engine::Widget::TouchEventType type) {
            // The sound plays on the press, but onTap waits for the release, so a press that is
            // cancelled only clicks.
            if (type == engine::Widget::TouchEventType::Began) ZQSound::getInstance()->playrEffic(effic_Button);
            if (type == engine::Widget::TouchEventType::Ended && onTap) onTap();
        });
        // Order 1 keeps the frame above the face at 0, although the frame is added first.
        holder->addChild(frame, 1);
    }
    NetSprite* face = NetSprite::create();
    // A null result speaks only for the face: the frame added above stays in the holder.
    if (!face) return nullptr;
    face->setName(kFace);
    face->setAnchorPoint({0.5f, 0.5f});
    face->setPosition(centre);
    face->setContentSize({size.width - 1, size.height - 1});
    // The code reaches a file name only through the picture's own validator.
    face->LoadWithNet(data->headCode, false, NetSprite::Head);
    holder->addChild(face, 0);
    return face;
}

void LobbyHeadPicture::refreshFrame(engine::Node* holder) {
    auto* frame = holder ? dynamic_cast<HeadFrame*>(holder->getChildByName(kFrame)) : nullptr;
    if (!frame) return;
    frame->setTouchEnabled(true);
    frame->ChangeHeadFrame(ZQMData::getInstance()->vipLevel, 0);
}

void LobbyHeadPicture::reload(engine::Node* holder) {
    auto* face = holder ? dynamic_cast<NetSprite*>(holder->getChildByName(kFace)) : nullptr;
    if (face) face->LoadWithNet(ZQMData::getInstance()->headCode, false, NetSprite::Head);
}
