#pragma once
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/TextMetrics.h"

namespace engine {

class Sprite;

enum class TextHAlignment { Left = 0, Center = 1, Right = 2 };
enum class TextVAlignment { Top = 0, Center = 1, Bottom = 2 };

// A text node in one of four forms: a system font by name, a TTF file, a
// bitmap font (".fnt") or a character map (a picture of fixed-size glyphs).
// Sizes follow the rules of TextMetrics.h.
//
// A new text only marks the label dirty; the content update runs at the
// frame's visit or as soon as the size is asked for, and sets the size through
// setContentSize. Until then getPosition-based transforms use the old size.
class Label : public Node {
public:
    enum class Kind { SystemFont, TTF, BitmapFont, CharMap };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::Left,
                                       TextVAlignment v = TextVAlignment::Top);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::Left,
                                TextVAlignment v = TextVAlignment::Top);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::Left, float maxLineWidth = 0);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startChar);

    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Code points in the text.
    int getStringLength() const;

    // Recomputes the lines, the rendered text and the size (via setContentSize).
    virtual void updateContent();
    void setContentSize(const Size& size) override;
    // Runs a pending content update first.
    const Size& getContentSize() const override;

    Kind getKind() const { return kind_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return fontName_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    // TTF form: the font file and size.
    void setTTFConfig(const std::string& fontFile, float fontSize);
    const std::string& getTTFFontFile() const { return fontName_; }
    void setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return fontName_; }
    void setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startChar);
    // The size of the font in use (system and TTF), the line height otherwise.
    float getFontSize() const;
    // Whether the bitmap font's file was found (always true for other forms).
    bool isFontLoaded() const;
    const FontMetrics& getMetrics() const;

    // Wrapping box: a width > 0 wraps; a height of 0 grows with the text.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    // Wraps without fixing the label's width (bitmap fonts).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    void setAlignment(TextHAlignment h) { hAlign_ = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; }
    void setHorizontalAlignment(TextHAlignment h) { hAlign_ = h; }
    void setVerticalAlignment(TextVAlignment v) { vAlign_ = v; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    // The outline is drawn state; it does not change the size.
    void enableOutline(const Color4B& color, int size = -1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2));
    void disableEffect();
    bool isOutlineEnabled() const { return outlineSize_ > 0; }
    int getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool isShadowEnabled() const { return shadow_; }

    // The laid-out lines (after the pending update).
    const std::vector<TextLine>& getLines() const;
    int getLineCount() const { return static_cast<int>(getLines().size()); }
    float getLineHeight() const { return getMetrics().lineHeight(); }

    // The sprite that shows the rendered text; null for an empty text.
    Sprite* getTextSprite() const;

    Label();

protected:
    ~Label() override;
    void onVisit() override;
    void markDirty() { dirty_ = true; }
    void ensureUpdated() const;

    Kind kind_ = Kind::SystemFont;
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    Color4B textColor_;
    Color4B outlineColor_;
    int outlineSize_ = 0;
    bool shadow_ = false;
    bool dirty_ = true;
    bool updating_ = false;
    mutable bool metricsValid_ = false;
    mutable FontMetrics metrics_;
    std::vector<TextLine> lines_;
    RefPtr<Sprite> textSprite_;
};

} // namespace engine
