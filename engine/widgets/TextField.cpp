/*
 * Keeps the typed text apart from what is drawn: edits change text_, then refresh rewrites the
 * label as the text, its mask or the placeholder. gAttached names the one field that takes typing,
 * and attaching a field detaches the one before. Typing and changes of attachment reach the
 * callback through fire, while setString stays silent.
 */
#include "engine/widgets/TextField.h"

namespace engine {
namespace {
TextField* gAttached = nullptr;
}

TextField* TextField::create() { return createAutoreleased<TextField>(); }

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* t = create();
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setPlaceHolder(placeholder);
    return t;
}

// Without this, getAttached would return a freed field.
TextField::~TextField() {
    if (gAttached == this) gAttached = nullptr;
}

bool TextField::init() {
    if (!Widget::init()) return false;
    label_ = Label::createWithSystemFont("", "", 20);
    addRenderer(label_);
    ignoreSize_ = true;
    setTouchEnabled(true);
    refresh();
    return true;
}

TextField* TextField::getAttached() { return gAttached; }

int TextField::getStringLength() const { return static_cast<int>(text::decodeUtf8(text_).size()); }

void TextField::refresh() {
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else if (password_) {
        std::string shown;
        // One mask per code point, not per byte: "né" takes three bytes in UTF-8 but shows as
        // "**".
        for (int i = 0; i < getStringLength(); ++i) shown += mask_;
        label_->setString(shown);
        label_->setTextColor(textColor_);
    } else {
        label_->setString(text_);
        label_->setTextColor(textColor_);
    }
    Size ls = label_->getContentSize();
    if (ignoreSize_) Node::setContentSize(ls);
    label_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

// The limit counts code points, so the cut does not split a UTF-8 sequence: with a limit of 3,
// "héllo" becomes "hél", four bytes.
void TextField::setString(const std::string& text) {
    std::u32string cps = text::decodeUtf8(text);
    if (maxLengthEnabled_ && maxLength_ > 0 && static_cast<int>(cps.size()) > maxLength_)
        text_ = text::encodeUtf8(cps.substr(0, maxLength_));
    else
        text_ = text;
    refresh();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::setFontSize(float size) {
    label_->setSystemFontSize(size);
    refresh();
}

void TextField::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
    refresh();
}

void TextField::setMaxLength(int length) {
    maxLength_ = length;
    if (length > 0) maxLengthEnabled_ = true;
    // Setting the text again trims it to the new limit; a limit of 0 or less cuts nothing.
    setString(text_);
}

void TextField::setTextAreaSize(const Size& size) {
    // Cleared first, or setContentSize would take the label's size instead of the given one.
    ignoreSize_ = false;
    label_->setDimensions(size.width, size.height);
    setContentSize(size);
    refresh();
}

void TextField::fire(EventType e) {
    if (!callback_) return;
    // The callback may drop the last other reference to this field or replace callback_, so the
    // field and a copy of the function are both held through the call.
    RefPtr<TextField> hold(this);
    auto cb = callback_;
    cb(this, e);
}

void TextField::attachWithIME() {
    if (attached_) return;
    if (gAttached && gAttached != this) gAttached->detachWithIME();
    attached_ = true;
    gAttached = this;
    fire(EventType::AttachWithIME);
}

void TextField::detachWithIME() {
    if (!attached_) return;
    attached_ = false;
    if (gAttached == this) gAttached = nullptr;
    fire(EventType::DetachWithIME);
}

bool TextField::insertText(const std::string& typed) {
    if (!attached_ || typed.empty()) return false;
    std::u32string have = text::decodeUtf8(text_);
    std::u32string add = text::decodeUtf8(typed);
    if (maxLengthEnabled_ && maxLength_ > 0) {
        // With a limit of 5 and 3 code points present, room is 2, so typing "abcd" adds "ab".
        int room = maxLength_ - static_cast<int>(have.size());
        if (room <= 0) return false;
        if (static_cast<int>(add.size()) > room) add.resize(room);
    }
    text_ = text::encodeUtf8(have + add);
    refresh();
    fire(EventType::InsertText);
    return true;
}

bool TextField::deleteBackward() {
    if (!attached_ || text_.empty()) return false;
    std::u32string have = text::decodeUtf8(text_);
    have.pop_back();
    text_ = text::encodeUtf8(have);
    refresh();
    fire(EventType::DeleteBackward);
    return true;
}

void TextField::releaseUpEvent() {
    Widget::releaseUpEvent();
    // Attaches after the base has run the touch and click callbacks, so those come before the
    // attach event.
    attachWithIME();
}

void TextField::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<TextField*>(model);
    if (!m) return;
    label_->setSystemFontName(m->getFontName());
    label_->setSystemFontSize(m->getFontSize());
    placeholder_ = m->placeholder_;
    placeholderColor_ = m->placeholderColor_;
    textColor_ = m->textColor_;
    maxLengthEnabled_ = m->maxLengthEnabled_;
    maxLength_ = m->maxLength_;
    password_ = m->password_;
    mask_ = m->mask_;
    text_ = m->text_;
    callback_ = m->callback_;
    // The fields were set directly, so one refresh brings the label up to date. attached_ is not
    // copied: a clone starts detached.
    refresh();
}

} // namespace engine
