/*
 * Builds one mail row from a loaded layout and keeps it in step with the mail's texts. The setters
 * store a text in record_ first and then, where it is displayed, update the named node inside
 * widget_, so the getters answer even when the layout lacks that node. setType rebuilds the
 * picture, and setTouchEvent passes the caller's handler on to the button.
 */
#include "game/social/MailLayout.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/SlotFunction.h"
#include "game/social/SocialNodes.h"

MailLayout* MailLayout::create() { return engine::createAutoreleased<MailLayout>(); }

bool MailLayout::init() {
    if (!Layout::init()) return false;
    widget_ = engine::LayoutLoader::loadNode(kLayout);
    if (!widget_) return false;
    addChild(widget_);
    setContentSize(widget_->getContentSize());
    setType("");
    setIsDeal("");
    return true;
}

void MailLayout::setTheme(const std::string& text) {
    record_.theme = text;
    SocialNodes::setText(widget_, "label_name", text);
}

void MailLayout::setSendPeople(const std::string& text) {
    record_.sendPeople = text;
    SocialNodes::setText(widget_, "Label_sender", text);
}

void MailLayout::setIsDeal(const std::string& text) {
    record_.isDeal = text;
    if (engine::Node* mark = SlotFunction::seekNodeByName(widget_, "new")) mark->setVisible(MailRules::showsNew(text));
}

void MailLayout::setType(const std::string& text) {
    record_.prieCode = text;
    engine::Node* frame = SlotFunction::seekNodeByName(widget_, "head_bg");
    if (!frame) return;
    // The old picture goes before the new one is chosen, so a second setType never stacks two, and
    // a code without a picture leaves the frame bare.
    frame->removeChildByName(kPictureName);
    engine::Node* picture = nullptr;
    switch (MailRules::rowPicture(text)) {
    case MailRules::Picture::Money: picture = engine::Sprite::create(MailRules::kMoneyPicture); break;
    case MailRules::Picture::Gift: picture = engine::LayoutLoader::loadNode(MailRules::giftLayout(text)); break;
    case MailRules::Picture::None: break;
    }
    if (!picture) return;
    const engine::Size box = frame->getContentSize(), own = picture->getContentSize();
    picture->setName(kPictureName);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(box.width / 2, box.height / 2);
    // Each axis is scaled on its own to 90% of the frame: a 200 x 40 picture in a 100 x 80 frame
    // gets 0.45 and 1.8. The test avoids dividing by a zero side.
    if (own.width > 0 && own.height > 0) {
        picture->setScaleX(0.9f * box.width / own.width);
        picture->setScaleY(0.9f * box.height / own.height);
    }
    frame->addChild(picture);
}

void MailLayout::setTouchEvent(Handler handler) {
    engine::Widget* detail = SocialNodes::widget(widget_, "Btn_detail");
    if (!detail) return;
    detail->setTouchEnabled(true);
    detail->addTouchEventListener(std::move(handler));
}
