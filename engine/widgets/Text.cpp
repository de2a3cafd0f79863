/*
 * Wraps a Label in a widget and keeps the two sizes in step for three kinds of text: system or TTF
 * fonts, character-map atlases and bitmap fonts. Each widget's init hands a label of its kind to
 * initLabel, and setters that change the font or string finish in refreshSize. That method either
 * takes the label's size or uses customSize_, depending on ignoreSize_. Cloning copies the font
 * before the string, so the final measurement uses the right glyphs.
 */
#include "engine/widgets/Text.h"

#include "engine/scene/TextureCache.h"

namespace engine {

// --- shared plumbing ---

bool LabelWidget::initLabel(Label* label) {
    if (!Widget::init() || !label) return false;
    label_ = label;
    addRenderer(label);
    // A new widget follows its text until an area is set or ignoring is turned off.
    ignoreSize_ = true;
    refreshSize();
    return true;
}

void LabelWidget::showText(const std::string& text) {
    label_->setString(text);
    refreshSize();
}

// Calls Node::setContentSize directly, because the override in this class calls refreshSize again
// and would recurse. With a custom size of 200 by 0 and a label 48 high, the widget becomes 200 by
// 48.
void LabelWidget::refreshSize() {
    Size ls = label_->getContentSize();
    if (ignoreSize_) {
        Node::setContentSize(ls);
    } else {
        // A height of 0 grows with the text.
        Node::setContentSize(Size(customSize_.width, customSize_.height > 0 ? customSize_.height : ls.height));
    }
    label_->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

// Switches to the fixed area as well as storing it, which setContentSize does not do.
void LabelWidget::setTextAreaSize(const Size& size) {
    ignoreSize_ = false;
    customSize_ = size;
    label_->setDimensions(size.width, size.height);
    refreshSize();
}

void LabelWidget::setContentSize(const Size& size) {
    customSize_ = size;
    // While the widget follows its text, the size is only remembered; it takes effect when
    // ignoreContentAdaptWithSize(false) is called.
    if (!ignoreSize_) label_->setDimensions(size.width, size.height);
    refreshSize();
    onSizeChanged();
}

void LabelWidget::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSize_ = ignore;
    // Clears the label's dimensions but keeps customSize_, so turning ignoring off later brings
    // the old area back.
    if (ignore) label_->setDimensions(0, 0);
    else label_->setDimensions(customSize_.width, customSize_.height);
    refreshSize();
    onSizeChanged();
}

void LabelWidget::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<LabelWidget*>(model);
    if (!m) return;
    Label* from = m->label_;
    // The font goes first, chosen by the model's kind, which can differ from the one this label
    // was created with, as when a Text was given a .ttf name.
    switch (from->getKind()) {
    case Label::Kind::SystemFont:
        label_->setSystemFontName(from->getSystemFontName());
        label_->setSystemFontSize(from->getSystemFontSize());
        break;
    case Label::Kind::TTF: label_->setTTFConfig(from->getTTFFontFile(), from->getSystemFontSize()); break;
    case Label::Kind::BitmapFont: label_->setBMFontFilePath(from->getBMFontFilePath()); break;
    case Label::Kind::CharMap: break;  // AtlasText copies its own properties
    }
    label_->setDimensions(from->getDimensions().width, from->getDimensions().height);
    label_->setMaxLineWidth(from->getMaxLineWidth());
    label_->setAlignment(from->getHorizontalAlignment(), from->getVerticalAlignment());
    label_->setTextColor(from->getTextColor());
    if (from->isOutlineEnabled()) label_->enableOutline(from->getOutlineColor(), from->getOutlineSize());
    if (from->isShadowEnabled()) label_->enableShadow();
    label_->setString(from->getString());
    ignoreSize_ = m->ignoreSize_;
    customSize_ = m->customSize_;
    // Last, because it depends on the string, the font and both size fields copied above.
    refreshSize();
}

// --- Text ---

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    Text* t = create();
    // The name comes before the size, because it decides whether setFontSize takes the TTF or the
    // system font path.
    t->setFontName(fontName);
    t->setFontSize(fontSize);
    t->setString(text);
    return t;
}

bool Text::init() { return initLabel(Label::createWithSystemFont("", "", 20)); }

void Text::setFontSize(float size) {
    // The TTF setter takes file and size together, so the current file is passed back in to keep
    // it.
    if (label_->getKind() == Label::Kind::TTF) label_->setTTFConfig(label_->getTTFFontFile(), size);
    else label_->setSystemFontSize(size);
    refreshSize();
}

void Text::setFontName(const std::string& name) {
    // Picks the font kind by a case-sensitive ending: "Title.ttf" is loaded as a file, while
    // "Title" and "Title.TTF" are treated as system font names. The length test also keeps a bare
    // ".ttf" out.
    bool ttf = name.size() > 4 && name.compare(name.size() - 4, 4, ".ttf") == 0;
    if (ttf) label_->setTTFConfig(name, label_->getSystemFontSize());
    else label_->setSystemFontName(name);
    refreshSize();
}

// --- AtlasText ---

AtlasText* AtlasText::create() { return createAutoreleased<AtlasText>(); }

AtlasText* AtlasText::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    AtlasText* a = create();
    a->setProperty(text, charMapFile, itemWidth, itemHeight, startCharMap);
    return a;
}

bool AtlasText::init() { return initLabel(Label::createWithCharMap("", 0, 0, 0)); }

void AtlasText::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    charMap_ = charMapFile;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    // Just the first byte counts: "0" gives 48. The unsigned cast keeps bytes above 127 from
    // turning negative, and an empty string gives 0.
    startChar_ = startCharMap.empty() ? 0 : static_cast<unsigned char>(startCharMap[0]);
    // An empty file name short-circuits to false without asking the texture cache.
    hasTexture_ = !charMapFile.empty() && TextureCache::instance().addImage(charMapFile) != nullptr;
    label_->setCharMap(charMapFile, itemWidth, itemHeight, startChar_);
    // Set after the character map, since the widget's size is measured from the glyphs it defines.
    showText(text);
}

void AtlasText::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<AtlasText*>(model);
    if (!m) return;
    charMap_ = m->charMap_;
    itemWidth_ = m->itemWidth_;
    itemHeight_ = m->itemHeight_;
    startChar_ = m->startChar_;
    hasTexture_ = m->hasTexture_;
    // The map must be in place before the base copy, which skips this kind of font but sets the
    // string and measures the result.
    label_->setCharMap(charMap_, itemWidth_, itemHeight_, startChar_);
    LabelWidget::copySpecialProperties(model);
}

// --- BitmapText ---

BitmapText* BitmapText::create() { return createAutoreleased<BitmapText>(); }

BitmapText* BitmapText::create(const std::string& text, const std::string& fntFile) {
    BitmapText* b = create();
    b->setFntFile(fntFile);
    b->setString(text);
    return b;
}

bool BitmapText::init() { return initLabel(Label::createWithBMFont("", "")); }

void BitmapText::setFntFile(const std::string& fntFile) {
    label_->setBMFontFilePath(fntFile);
    // Another font changes the size of the same string, so the widget is measured again.
    refreshSize();
}

} // namespace engine
