/*
 * Draws a button with three sprites, of which one is shown at a time, and a title label centred
 * over them. The load functions remember each picture's name and type, so that
 * copySpecialProperties() can load them again in another button. State changes go through show(),
 * which falls back to the normal sprite when the wanted picture did not load. The size follows the
 * normal picture, or the title when that picture has no size.
 */
#include "engine/widgets/Button.h"

namespace engine {

// Returns true only when a picture is now set. An empty name or a failed load clears the texture,
// so the previous picture does not linger; the cast picks the pointer overload of setTexture().
bool loadWidgetPicture(Sprite* sprite, const std::string& name, Widget::TextureResType type) {
    if (!sprite) return false;
    if (name.empty()) {
        sprite->setTexture(static_cast<Texture2D*>(nullptr));
        return false;
    }
    bool ok = type == Widget::TextureResType::Plist ? sprite->setSpriteFrame(name) : sprite->setTexture(name);
    if (!ok) sprite->setTexture(static_cast<Texture2D*>(nullptr));
    return ok;
}

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    disabled_ = Sprite::create();
    title_ = Label::createWithSystemFont("", "", 14);
    for (Node* r : {static_cast<Node*>(normal_), static_cast<Node*>(pressed_), static_cast<Node*>(disabled_),
                    static_cast<Node*>(title_)})
        addRenderer(r);
    ignoreSize_ = true;
    setTouchEnabled(true);
    show(normal_);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

// The load result is not kept, because the normal sprite is itself the fallback of the other two
// states. This is also the only picture that sets the size.
void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normalName_ = name;
    normalType_ = type;
    loadWidgetPicture(normal_, name, type);
    adaptSize();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressedName_ = name;
    pressedType_ = type;
    pressedLoaded_ = loadWidgetPicture(pressed_, name, type);
    // The press callback chose its sprite before this load, so a button held down now has to
    // choose again.
    if (brightStyle_ == BrightStyle::Highlight) onPressStateChangedToPressed();
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabledName_ = name;
    disabledType_ = type;
    disabledLoaded_ = loadWidgetPicture(disabled_, name, type);
    // Same refresh for a button that is already disabled or dimmed.
    if (!enabled_ || !bright_) onPressStateChangedToDisabled();
}

// A normal sprite of 120 x 40 gives that size whatever the title; at 0 x 0 the title's size is
// used. One zero side alone does not trigger the fallback.
Size Button::getVirtualRendererSize() const {
    Size s = normal_ ? normal_->getContentSize() : Size();
    if (s.width == 0 && s.height == 0 && title_) return title_->getContentSize();
    return s;
}

void Button::adaptSize() {
    // The qualified call goes past any override of setContentSize(), so onSizeChanged() is called
    // by hand below. It also runs when the size is fixed, to centre the renderers again.
    if (ignoreSize_) Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void Button::onSizeChanged() {
    const Size& s = getContentSize();
    for (Node* r : {static_cast<Node*>(normal_), static_cast<Node*>(pressed_), static_cast<Node*>(disabled_),
                    static_cast<Node*>(title_)})
        if (r) r->setPosition(s.width / 2, s.height / 2);
}

Sprite* Button::getShownRenderer() const {
    if (normal_ && normal_->isVisible()) return normal_;
    if (pressed_ && pressed_->isVisible()) return pressed_;
    if (disabled_ && disabled_->isVisible()) return disabled_;
    return normal_;
}

// Exactly one sprite stays visible, on which getShownRenderer() relies. The title is not in the
// list and keeps its visibility.
void Button::show(Sprite* which) {
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) s->setVisible(s == which);
}

void Button::onPressStateChangedToNormal() { show(normal_); }
// Without a pressed picture the normal one stays.
void Button::onPressStateChangedToPressed() { show(pressedLoaded_ ? pressed_ : normal_); }
void Button::onPressStateChangedToDisabled() { show(disabledLoaded_ ? disabled_ : normal_); }

void Button::setTitleText(const std::string& text) {
    title_->setString(text);
    // With a normal picture named, the text does not affect the size.
    if (normalName_.empty()) adaptSize();
}

// Sets full opacity, and getTitleColor() drops the alpha, so a translucent title colour does not
// survive a round trip through these two.
void Button::setTitleColor(const Color3B& c) { title_->setTextColor(Color4B(c.r, c.g, c.b, 255)); }

Color3B Button::getTitleColor() const {
    const Color4B& c = title_->getTextColor();
    return {c.r, c.g, c.b};
}

void Button::setTitleFontSize(float size) { title_->setSystemFontSize(size); }

void Button::setTitleFontName(const std::string& name) {
    // The test is case-sensitive, and a bare ".ttf" counts as a system font name. For "ui.ttf" the
    // last four of six characters are compared.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0)
        title_->setTTFConfig(name, title_->getSystemFontSize());
    else
        title_->setSystemFontName(name);
}

void Button::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<Button*>(model);
    if (!m) return;
    // Must precede the loads: loadTextureNormal() calls adaptSize(), which reads it. A model that
    // is not a Button copies nothing.
    ignoreSize_ = m->ignoreSize_;
    loadTextureNormal(m->normalName_, m->normalType_);
    loadTexturePressed(m->pressedName_, m->pressedType_);
    loadTextureDisabled(m->disabledName_, m->disabledType_);
    scale9_ = m->scale9_;
    capInsets_ = m->capInsets_;
    setTitleFontName(m->getTitleFontName());
    setTitleFontSize(m->getTitleFontSize());
    // Copied label to label, which keeps the alpha. The text follows last, so a button without a
    // picture is measured with the copied font.
    title_->setTextColor(m->title_->getTextColor());
    setTitleText(m->getTitleText());
}

} // namespace engine
