/*
 * Lays out text in one of four font forms, on demand, and sizes the node to the result. Setters
 * that affect the layout only store their value and set dirty_; updateContent then wraps the text
 * with the font metrics, rebuilds the text sprite and sets the size. Reading the size, the lines
 * or the sprite runs a pending update first, and so does the visit. The metrics are cached apart
 * from the layout and dropped when the font changes, so a new text reuses them.
 */
#include "engine/scene/Label.h"

#include <cmath>

#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"

namespace engine {

Label::Label() = default;
Label::~Label() = default;

Label* Label::create() { return createAutoreleased<Label>(); }

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Label* l = create();
    l->kind_ = Kind::SystemFont;
    l->fontName_ = font;
    l->fontSize_ = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->setString(text);
    return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    // The font file travels as the font name. Changing the kind afterwards works because setString
    // only marks the label dirty, so no metrics have been built yet.
    Label* l = createWithSystemFont(text, fontFile, fontSize, dimensions, h, v);
    l->kind_ = Kind::TTF;
    return l;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth) {
    Label* l = create();
    l->kind_ = Kind::BitmapFont;
    l->fontName_ = fntFile;
    l->hAlign_ = h;
    l->maxLineWidth_ = maxLineWidth;
    l->setString(text);
    return l;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar) {
    Label* l = create();
    l->setCharMap(charMapFile, itemWidth, itemHeight, startChar);
    return l;
}

void Label::setString(const std::string& text) {
    // A new label starts dirty, so even an empty first text gets past this check; later an equal
    // text costs nothing.
    if (text == text_ && !dirty_) return;
    text_ = text;
    markDirty();
}

int Label::getStringLength() const { return static_cast<int>(text::decodeUtf8(text_).size()); }

const FontMetrics& Label::getMetrics() const {
    // Built on the first request after a font change. Each setter that changes the form, name,
    // size or glyph cell must clear metricsValid_, or the old metrics stay in use.
    if (!metricsValid_) {
        switch (kind_) {
        case Kind::SystemFont:
        case Kind::TTF: metrics_ = FontMetrics::sizeBased(fontSize_); break;
        case Kind::BitmapFont: metrics_ = FontMetrics::bitmap(fontName_); break;
        case Kind::CharMap:
            metrics_ = FontMetrics::atlas(static_cast<float>(itemWidth_), static_cast<float>(itemHeight_),
                                          static_cast<char32_t>(startChar_));
            break;
        }
        metricsValid_ = true;
    }
    return metrics_;
}

void Label::setSystemFontName(const std::string& font) {
    // A bitmap font or character map label turns into a system font one here, while a TTF label
    // stays TTF and takes the name as its font file.
    if (kind_ != Kind::SystemFont && kind_ != Kind::TTF) kind_ = Kind::SystemFont;
    fontName_ = font;
    metricsValid_ = false;
    markDirty();
}

void Label::setSystemFontSize(float size) {
    if (kind_ != Kind::SystemFont && kind_ != Kind::TTF) kind_ = Kind::SystemFont;
    fontSize_ = size;
    metricsValid_ = false;
    markDirty();
}

void Label::setTTFConfig(const std::string& fontFile, float fontSize) {
    kind_ = Kind::TTF;
    fontName_ = fontFile;
    fontSize_ = fontSize;
    metricsValid_ = false;
    markDirty();
}

void Label::setBMFontFilePath(const std::string& fntFile) {
    kind_ = Kind::BitmapFont;
    fontName_ = fntFile;
    metricsValid_ = false;
    markDirty();
}

void Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar) {
    kind_ = Kind::CharMap;
    fontName_ = charMapFile;
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startChar_ = startChar;
    metricsValid_ = false;
    markDirty();
}

float Label::getFontSize() const {
    if (kind_ == Kind::SystemFont || kind_ == Kind::TTF) return fontSize_;
    return getMetrics().lineHeight();
}

bool Label::isFontLoaded() const { return getMetrics().loaded(); }

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    markDirty();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = width;
    markDirty();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    // Zero and negative sizes, such as the default -1, become 1, because isOutlineEnabled reads a
    // size above 0 as on. No update is needed, as the layout does not depend on the outline.
    outlineSize_ = size > 0 ? size : 1;
}

void Label::enableShadow(const Color4B&, const Size&) { shadow_ = true; }

void Label::disableEffect() {
    outlineSize_ = 0;
    shadow_ = false;
}

void Label::ensureUpdated() const {
    // Lets const getters run the update. A getter called from inside an update sees the values as
    // they stand instead of starting a second one.
    if (dirty_ && !updating_) const_cast<Label*>(this)->updateContent();
}

const std::vector<TextLine>& Label::getLines() const {
    ensureUpdated();
    return lines_;
}

Sprite* Label::getTextSprite() const {
    ensureUpdated();
    return textSprite_.get();
}

void Label::updateContent() {
    if (updating_) return;
    updating_ = true;
    // Cleared before the work, so a change made while the update runs marks the label dirty again
    // and is picked up next time.
    dirty_ = false;
    // The box width wins over the line limit: with a box of 200 and a limit of 300 the text wraps
    // at 200, and with a box of 0 it wraps at 300.
    float wrap = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    TextLayout laid = text::layout(getMetrics(), text_, wrap);
    lines_ = laid.lines;
    if (text_.empty()) {
        textSprite_.reset();
    } else {
        // The text is "rendered" into a texture of its own size.
        int w = std::max(1, static_cast<int>(std::ceil(laid.size.width)));
        // Rounded up so that no part of the text is cut, and at least 1 so that the texture has an
        // area: 40.2 by 18 gives 41 by 18. The sprite's rectangle keeps the unrounded size.
        int h = std::max(1, static_cast<int>(std::ceil(laid.size.height)));
        Sprite* s = Sprite::createWithTexture(Texture2D::createRenderTarget(w, h),
                                              Rect(0, 0, laid.size.width, laid.size.height));
        if (s) {
            s->setAnchorPoint({0, 0});
            s->setName("label_text");
        }
        textSprite_.reset(s);
    }
    Size size = laid.size;
    // Each side of the box that is set replaces the measured one: a box of 200 by 0 around text of
    // 150 by 40 gives 200 by 40. The line limit alone leaves the measured width.
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    setContentSize(size);
    updating_ = false;
}

// A size set by hand lasts only until the next content update, which computes its own.
void Label::setContentSize(const Size& size) { Node::setContentSize(size); }

const Size& Label::getContentSize() const {
    ensureUpdated();
    return size_;
}

void Label::onVisit() {
    if (dirty_) updateContent();
}

} // namespace engine
