/*
 * Edits a string held as UTF-8 and mirrors it into one label. Typing and deleting work only
 * between openKeyboard() and closeKeyboard(), and both decode the text to code points, change it,
 * encode it again and call refresh(). That method alone decides what the label shows: the
 * placeholder, the text or a mask. Delegate calls come after the state is updated, with the box
 * held alive.
 */
#include "engine/widgets/EditBox.h"

#include "engine/scene/TextMetrics.h"

namespace engine {

EditBox* EditBox::create(const Size& size, const std::string& background, TextureResType type) {
    EditBox* e = createAutoreleased<EditBox>();
    e->backgroundName_ = background;
    NineSliceSprite* bg = nullptr;
    if (!background.empty())
        bg = type == TextureResType::Plist ? NineSliceSprite::createWithSpriteFrameName(background)
                                           : NineSliceSprite::create(background);
    // init() has already made an empty background, which stays when no name is given or no sprite
    // comes back.
    if (bg) {
        e->removeRenderer(e->background_);
        e->background_ = bg;
        e->addRenderer(bg);
    }
    e->setContentSize(size);
    return e;
}

bool EditBox::init() {
    if (!Widget::init()) return false;
    background_ = NineSliceSprite::create();
    label_ = Label::createWithSystemFont("", "", fontSize_);
    // With this anchor, a position of half the height puts the label at the left edge, centred
    // vertically.
    label_->setAnchorPoint({0, 0.5f});
    addRenderer(background_);
    addRenderer(label_);
    setTouchEnabled(true);
    return true;
}

void EditBox::onSizeChanged() {
    const Size& s = getContentSize();
    background_->setAnchorPoint({0, 0});
    background_->setPosition(0, 0);
    background_->setPreferredSize(s);
    label_->setPosition(0, s.height / 2);
    label_->setDimensions(s.width, 0);
}

void EditBox::refresh() {
    if (text_.empty()) {
        label_->setSystemFontName(placeholderFontName_);
        label_->setSystemFontSize(placeholderFontSize_);
        label_->setTextColor(placeholderColor_);
        label_->setString(placeholder_);
        return;
    }
    label_->setSystemFontName(fontName_);
    label_->setSystemFontSize(fontSize_);
    label_->setTextColor(fontColor_);
    // One star for each code point, not each byte: "é" takes two bytes but shows one star.
    if (inputFlag_ == InputFlag::Password)
        label_->setString(std::string(text::decodeUtf8(text_).size(), '*'));
    else
        label_->setString(text_);
}

void EditBox::setText(const std::string& text) {
    std::u32string cps = text::decodeUtf8(text);
    // Cuts from the end: a limit of 3 turns "abcd" into "abc".
    if (maxLength_ > 0 && static_cast<int>(cps.size()) > maxLength_) cps.resize(maxLength_);
    text_ = text::encodeUtf8(cps);
    refresh();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    refresh();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
    refresh();
}

void EditBox::openKeyboard() {
    if (editing_) return;
    // Set before the delegate call, so a nested openKeyboard() returns at once.
    editing_ = true;
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_) return;
    editing_ = false;
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

bool EditBox::insertText(const std::string& typed) {
    if (!editing_ || typed.empty()) return false;
    std::u32string have = text::decodeUtf8(text_), add = text::decodeUtf8(typed);
    if (maxLength_ > 0) {
        // A limit of 5 with 3 code points present leaves room for 2, so typing "abc" adds "ab".
        // Room can be negative when the limit was lowered after the text was set.
        int room = maxLength_ - static_cast<int>(have.size());
        if (room <= 0) return false;
        if (static_cast<int>(add.size()) > room) add.resize(room);
    }
    text_ = text::encodeUtf8(have + add);
    refresh();
    // The delegate may drop the last reference to the box, and text_ is passed to it by reference.
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    return true;
}

bool EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return false;
    std::u32string have = text::decodeUtf8(text_);
    have.pop_back();
    text_ = text::encodeUtf8(have);
    refresh();
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
    return true;
}

void EditBox::sendReturn() {
    if (!editing_) return;
    RefPtr<EditBox> hold(this);
    if (delegate_) delegate_->editBoxReturn(this);
    // If the delegate has already closed the keyboard, this returns early and the end of editing
    // is reported once.
    closeKeyboard();
}

void EditBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    openKeyboard();
}

} // namespace engine
