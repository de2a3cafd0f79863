#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// Deterministic text measurement, the same on every machine, so that label
// sizes and wrapped heights are known the moment a text is set.
//
// Size-based fonts (system and TTF):
//   advance of a code point = 0.5 x font size, or 1.0 x font size for a wide
//                             (East Asian wide or full-width, emoji) code point;
//   line height             = 1.25 x font size.
// Bitmap fonts (".fnt"): each glyph advances by its "xadvance" and a line is the
//   file's "lineHeight" high; a glyph the file lacks advances by half the line
//   height. Without a readable file the font measures as a size-based font of 24.
// Character atlases: every glyph advances by the cell width; a line is the cell
//   height high.
//
// Layout of a text:
//   - "\n" always starts a new line; an empty text measures 0 x 0.
//   - Without a wrap width each line is as wide as the sum of its advances; the
//     text is as wide as its widest line.
//   - With a wrap width W > 0, lines break greedily: a word (a run of narrow
//     code points that are not spaces) goes to the next line when it would pass
//     W; spaces at a break are dropped; a wide code point is a word of its own;
//     a word wider than W on its own is broken between code points.
//   - Height = number of lines x line height.
class FontMetrics {
public:
    enum class Kind { SizeBased, Bitmap, Atlas };

    static FontMetrics sizeBased(float fontSize);
    // Reads (and caches) the ".fnt" file through the file utilities.
    static FontMetrics bitmap(const std::string& fntFile);
    static FontMetrics atlas(float cellWidth, float cellHeight, char32_t startChar);

    Kind kind() const { return kind_; }
    float advance(char32_t cp) const;
    float lineHeight() const { return lineHeight_; }
    float fontSize() const { return fontSize_; }
    char32_t startChar() const { return startChar_; }
    // For bitmap fonts: whether the ".fnt" file was found and read.
    bool loaded() const { return loaded_; }

private:
    Kind kind_ = Kind::SizeBased;
    float fontSize_ = 0;
    float lineHeight_ = 0;
    float cellWidth_ = 0;
    char32_t startChar_ = 0;
    bool loaded_ = true;
    std::shared_ptr<const std::unordered_map<char32_t, float>> advances_;
};

struct TextLine {
    std::string text;  // UTF-8, without the dropped break spaces
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    // Widest line x (lines x line height).
    Size size;
};

namespace text {
// Decodes UTF-8; a broken byte becomes U+FFFD.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(const std::u32string& s);
bool isWide(char32_t cp);
// `wrapWidth` <= 0: no wrapping.
TextLayout layout(const FontMetrics& font, const std::string& utf8, float wrapWidth = 0);
Size measure(const FontMetrics& font, const std::string& utf8, float wrapWidth = 0);
// Drops the cached ".fnt" tables (engine reset).
void clearFontCache();
} // namespace text

} // namespace engine
