/*
 * Stacks five sprites and shows the ones that fit the current state. The press-state hooks choose
 * the background, and setSelected() chooses between the two crosses from selected_ and enabled_. A
 * click comes in through releaseUpEvent(), which flips the selection and then calls the listener.
 * The picture names are kept as well as the sprites, because an empty name makes the hooks fall
 * back to the plain background.
 */
#include "engine/widgets/CheckBox.h"

#include "engine/widgets/Button.h"

namespace engine {

CheckBox* CheckBox::create() { return createAutoreleased<CheckBox>(); }

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    CheckBox* c = create();
    c->loadTextures(background, "", cross, "", "", type);
    return c;
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    background_ = Sprite::create();
    backgroundSelected_ = Sprite::create();
    cross_ = Sprite::create();
    backgroundDisabled_ = Sprite::create();
    crossDisabled_ = Sprite::create();
    for (Sprite* s : {background_, backgroundSelected_, cross_, backgroundDisabled_, crossDisabled_}) addRenderer(s);
    ignoreSize_ = true;
    setTouchEnabled(true);
    // Sets the starting visibility. The hook touches all the sprites, so it can run only after
    // they exist.
    onPressStateChangedToNormal();
    return true;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
    type_ = type;
    const std::string* names[5] = {&background, &backgroundSelected, &cross, &backgroundDisabled, &crossDisabled};
    Sprite* sprites[5] = {background_, backgroundSelected_, cross_, backgroundDisabled_, crossDisabled_};
    for (int i = 0; i < 5; ++i) {
        // Empty names are stored too: the pressed and disabled hooks test them later.
        names_[i] = *names[i];
        loadWidgetPicture(sprites[i], names_[i], type);
    }
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type) {
    names_[0] = name;
    loadWidgetPicture(background_, name, type);
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type) {
    names_[2] = name;
    loadWidgetPicture(cross_, name, type);
}

void CheckBox::setSelected(bool on) {
    selected_ = on;
    // At most one cross shows: a selected box that is not enabled hides cross_ and shows
    // crossDisabled_.
    cross_->setVisible(on && enabled_);
    crossDisabled_->setVisible(on && !enabled_);
}

void CheckBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    setSelected(!selected_);
    if (callback_) {
        // The listener may call addEventListener() and replace callback_ while it runs; the copy
        // keeps the running function alive.
        auto cb = callback_;
        cb(this, selected_ ? EventType::Selected : EventType::Unselected);
    }
}

void CheckBox::onSizeChanged() {
    const Size& s = getContentSize();
    for (Sprite* r : {background_, backgroundSelected_, cross_, backgroundDisabled_, crossDisabled_})
        if (r) r->setPosition(s.width / 2, s.height / 2);
}

void CheckBox::onPressStateChangedToNormal() {
    background_->setVisible(true);
    backgroundSelected_->setVisible(false);
    backgroundDisabled_->setVisible(false);
    setSelected(selected_);
}

void CheckBox::onPressStateChangedToPressed() {
    // The crosses are left alone, so the selection stays visible during a press.
    background_->setVisible(names_[1].empty());
    backgroundSelected_->setVisible(!names_[1].empty());
    backgroundDisabled_->setVisible(false);
}

void CheckBox::onPressStateChangedToDisabled() {
    background_->setVisible(names_[3].empty());
    backgroundSelected_->setVisible(false);
    backgroundDisabled_->setVisible(!names_[3].empty());
    cross_->setVisible(false);
    crossDisabled_->setVisible(selected_);
}

void CheckBox::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<CheckBox*>(model);
    if (!m) return;
    // Copied first because loadTextures() reads it to decide whether to take the background's
    // size.
    ignoreSize_ = m->ignoreSize_;
    loadTextures(m->names_[0], m->names_[1], m->names_[2], m->names_[3], m->names_[4], m->type_);
    setSelected(m->selected_);
    callback_ = m->callback_;
}

} // namespace engine
