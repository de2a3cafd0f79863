#pragma once
#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/widgets/Widget.h"

namespace engine {

// A one-field text input. Headless there is no keyboard: a tap (or
// attachWithIME) attaches the field to the keyboard, and tests and the demo
// type through insertText and deleteBackward. Only one field is attached at a
// time; attaching another detaches the first. Each step is an event.
class TextField : public Widget {
public:
    enum class EventType { AttachWithIME = 0, DetachWithIME = 1, InsertText = 2, DeleteBackward = 3 };
    using Callback = std::function<void(Ref* sender, EventType type)>;

    static TextField* create();
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color4B& c) { placeholderColor_ = c; refresh(); }
    const Color4B& getPlaceHolderColor() const { return placeholderColor_; }
    void setTextColor(const Color4B& c) { textColor_ = c; refresh(); }
    const Color4B& getTextColor() const { return textColor_; }
    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getSystemFontName(); }
    void setMaxLengthEnabled(bool on) { maxLengthEnabled_ = on; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    // In code points; enables the limit when above 0.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool on) { password_ = on; refresh(); }
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& mask) { mask_ = mask; refresh(); }
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment h) { label_->setHorizontalAlignment(h); }
    void setTextVerticalAlignment(TextVAlignment v) { label_->setVerticalAlignment(v); }

    // What the field shows: the text (masked for passwords) or the placeholder.
    const std::string& getShownText() const { return label_->getString(); }
    Label* getLabel() const { return label_; }
    Node* getVirtualRenderer() override { return label_; }
    Size getVirtualRendererSize() const override { return label_->getContentSize(); }

    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const { return attached_; }
    // Typing: appends up to the maximum length; false when nothing fitted or
    // the field is not attached.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The attached field, if any.
    static TextField* getAttached();

    void addEventListener(Callback cb) { callback_ = std::move(cb); }

protected:
    ~TextField() override;
    Widget* createCloneInstance() override { return TextField::create(); }
    void copySpecialProperties(Widget* model) override;
    void releaseUpEvent() override;
    void refresh();
    void fire(EventType e);

    Label* label_ = nullptr;
    std::string text_, placeholder_, mask_ = "*";
    Color4B textColor_, placeholderColor_{128, 128, 128, 255};
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool password_ = false;
    bool attached_ = false;
    Callback callback_;
};

} // namespace engine
