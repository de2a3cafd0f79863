#pragma once
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/widgets/Widget.h"

namespace engine {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* box) = 0;
};

// A fixed-size text box on a stretchable background. Headless there is no
// keyboard: a tap (or openKeyboard) starts editing, insertText and
// deleteBackward type, sendReturn presses the return key (the delegate hears
// the return, then the end of editing).
class EditBox : public Widget {
public:
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag { Password, Sensitive, InitialCapsWord, InitialCapsSentence, InitialCapsAllCharacters };
    enum class KeyboardReturnType { Default, Done, Send, Search, Go, Next };

    // The background from a file or a sprite frame; a missing one logs a line.
    static EditBox* create(const Size& size, const std::string& background,
                           TextureResType type = TextureResType::Local);
    bool init() override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name) { setFont(name, fontSize_); }
    void setFontSize(float size) { setFont(fontName_, size); }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color4B& c) { fontColor_ = c; refresh(); }
    void setPlaceholderFont(const std::string& name, float size);
    const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
    float getPlaceholderFontSize() const { return placeholderFontSize_; }
    void setPlaceholderFontColor(const Color4B& c) { placeholderColor_ = c; refresh(); }
    void setInputMode(InputMode m) { inputMode_ = m; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag f) { inputFlag_ = f; refresh(); }
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType r) { returnType_ = r; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // In code points; 0 or less: no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    bool insertText(const std::string& typed);
    bool deleteBackward();
    void sendReturn();

    NineSliceSprite* getBackground() const { return background_; }
    const std::string& getBackgroundName() const { return backgroundName_; }
    // What the box shows (the text, masked for passwords, or the placeholder).
    Label* getLabel() const { return label_; }

protected:
    Widget* createCloneInstance() override { return nullptr; }
    void releaseUpEvent() override;
    void onSizeChanged() override;
    void refresh();

    NineSliceSprite* background_ = nullptr;
    Label* label_ = nullptr;
    std::string backgroundName_;
    std::string text_, placeholder_;
    std::string fontName_, placeholderFontName_;
    float fontSize_ = 20, placeholderFontSize_ = 20;
    Color4B fontColor_, placeholderColor_{128, 128, 128, 255};
    InputMode inputMode_ = InputMode::Any;
    InputFlag inputFlag_ = InputFlag::InitialCapsAllCharacters;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    int maxLength_ = -1;
    bool editing_ = false;
    EditBoxDelegate* delegate_ = nullptr;
};

} // namespace engine
