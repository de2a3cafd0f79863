#pragma once
#include <string>

#include "engine/scene/Label.h"
#include "engine/widgets/UILabelParent.h"

namespace engine {

// The three label widgets. Each shows its text through a scene-graph Label
// (its renderer, getVirtualRenderer()). By default a label widget is as large
// as its text; a text area (or a fixed size) wraps at its width, and a height of
// 0 grows with the text.
class LabelWidget : public UILabelParent {
public:
    const std::string& getString() const { return label_->getString(); }
    int getStringLength() const { return label_->getStringLength(); }

    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const { return label_->getDimensions(); }
    void setTextHorizontalAlignment(TextHAlignment h) { label_->setHorizontalAlignment(h); }
    void setTextVerticalAlignment(TextVAlignment v) { label_->setVerticalAlignment(v); }
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
    TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }
    void setTextColor(const Color4B& c) { label_->setTextColor(c); }
    const Color4B& getTextColor() const { return label_->getTextColor(); }
    void enableOutline(const Color4B& c, int size = 1) { label_->enableOutline(c, size); }
    void enableShadow(const Color4B& c = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2)) {
        label_->enableShadow(c, offset);
    }
    void disableEffect() { label_->disableEffect(); }

    Label* getLabel() const { return label_; }
    Node* getVirtualRenderer() override { return label_; }
    Size getVirtualRendererSize() const override { return label_->getContentSize(); }
    Size getAutoRenderSize() const { return label_->getContentSize(); }

    void setContentSize(const Size& size) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    using Node::getContentSize;

protected:
    void showText(const std::string& text);
    bool initLabel(Label* label);
    void refreshSize();
    void copySpecialProperties(Widget* model) override;

    Label* label_ = nullptr;  // a renderer, kept by renderers_
};

// System-font (or TTF) label.
class Text : public LabelWidget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    void setUILabelString(const std::string& text) override { setString(text); }
    void setString(const std::string& text) { showText(text); }

    void setFontSize(float size);
    float getFontSize() const { return label_->getSystemFontSize(); }
    // A name ending in ".ttf" selects the TTF form.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return label_->getSystemFontName(); }

protected:
    Widget* createCloneInstance() override { return Text::create(); }
};

// Character-atlas label: a picture of fixed-size glyphs starting at a character.
class AtlasText : public LabelWidget {
public:
    static AtlasText* create();
    static AtlasText* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    bool init() override;
    void setUILabelString(const std::string& text) override { setString(text); }
    void setString(const std::string& text) { showText(text); }
    // A missing picture logs one line and leaves the atlas without a texture.
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    const std::string& getCharMapFile() const { return charMap_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }
    bool hasTexture() const { return hasTexture_; }

protected:
    Widget* createCloneInstance() override { return AtlasText::create(); }
    void copySpecialProperties(Widget* model) override;

    std::string charMap_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    bool hasTexture_ = false;
};

// Bitmap-font label (".fnt").
class BitmapText : public LabelWidget {
public:
    static BitmapText* create();
    static BitmapText* create(const std::string& text, const std::string& fntFile);
    bool init() override;
    void setUILabelString(const std::string& text) override { setString(text); }
    void setString(const std::string& text) { showText(text); }
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return label_->getBMFontFilePath(); }

protected:
    Widget* createCloneInstance() override { return BitmapText::create(); }
};

} // namespace engine
