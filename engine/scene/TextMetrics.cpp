/*
 * Measures and wraps text from per-glyph advances without rasterising anything. A FontMetrics
 * supplies advances and line height from a font size, a ".fnt" table or a fixed cell. The layout
 * function decodes the text to code points, cuts it into spaces, words and wide characters, and
 * feeds them to a Builder that decides the line breaks. Parsed font tables sit in a process-wide
 * cache guarded by gFontMutex, failed reads included.
 */
#include "engine/scene/TextMetrics.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {
namespace {

// Factors of the font size: at size 20 a narrow glyph advances 10, a wide one 20, and a line is 25
// high.
constexpr float kNarrow = 0.5f;
constexpr float kWide = 1.0f;
constexpr float kLineFactor = 1.25f;
constexpr float kMissingFontSize = 24.0f;

// Two kinds of absence are told apart: null `advances` means the table was never read, while
// non-null `advances` with `loaded` false means reading was tried and failed.
struct FntTable {
    bool loaded = false;
    float lineHeight = 0;
    std::shared_ptr<std::unordered_map<char32_t, float>> advances;
};

std::mutex gFontMutex;
std::unordered_map<std::string, FntTable> gFontCache;

ResetHook fontCacheHook(50, [](const EnginePaths&) { text::clearFontCache(); }, [] { text::clearFontCache(); });

// Reads `key=value` from a line of a ".fnt" text file.
bool fieldOf(const std::string& line, const std::string& key, float& out) {
    // The leading space makes the key match as a whole word, so looking for "id" cannot hit the
    // tail of a longer key.
    std::string needle = " " + key + "=";
    size_t at = line.find(needle);
    if (at == std::string::npos) return false;
    at += needle.size();
    try {
        // stof stops at the first character that is not part of the number, so "12 page=0" gives
        // 12. It throws when no number is there, which counts as a missing field.
        out = std::stof(line.substr(at));
    } catch (...) {
        return false;
    }
    return true;
}

FntTable readFnt(const std::string& file) {
    FntTable table;
    // Allocated before anything can fail, so that a failed table is recognised in the cache and
    // not read again.
    table.advances = std::make_shared<std::unordered_map<char32_t, float>>();
    std::string text = FileUtils::instance().readText(file);
    if (text.empty()) {
        log("bitmap font not found: %s", file.c_str());
        return table;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The space after the tag matters: with "char " a "chars count=..." line is not taken for
        // a glyph.
        if (line.rfind("common ", 0) == 0) {
            float h = 0;
            if (fieldOf(line, "lineHeight", h)) table.lineHeight = h;
        } else if (line.rfind("char ", 0) == 0) {
            float id = 0, adv = 0;
            // A float holds integers exactly up to 16,777,216, well above the last code point
            // 0x10FFFF, so ids survive the conversion. Negative ids are skipped because they have
            // no valid char32_t value.
            if (fieldOf(line, "id", id) && fieldOf(line, "xadvance", adv) && id >= 0)
                (*table.advances)[static_cast<char32_t>(id)] = adv;
        }
    }
    // Either a line height or a single glyph is enough to accept the file; only a file with
    // neither is rejected.
    if (table.lineHeight <= 0 && table.advances->empty()) {
        log("bitmap font unreadable: %s", file.c_str());
        return table;
    }
    table.loaded = true;
    return table;
}

} // namespace

FontMetrics FontMetrics::sizeBased(float fontSize) {
    FontMetrics m;
    m.kind_ = Kind::SizeBased;
    m.fontSize_ = std::max(fontSize, 0.0f);
    m.lineHeight_ = m.fontSize_ * kLineFactor;
    return m;
}

FontMetrics FontMetrics::bitmap(const std::string& fntFile) {
    FntTable table;
    if (fntFile.empty()) {
        // No font chosen yet: nothing to read, nothing to report.
        FontMetrics m = sizeBased(kMissingFontSize);
        m.kind_ = Kind::Bitmap;
        m.loaded_ = false;
        return m;
    }
    {
        // The lock covers just the lookup, not the file reading. Two threads may therefore both
        // read the same new font, and the later store replaces the earlier one.
        std::lock_guard<std::mutex> lock(gFontMutex);
        auto it = gFontCache.find(fntFile);
        if (it != gFontCache.end()) table = it->second;
    }
    // True only on a cache miss. A cached failure skips this, so a bad font is logged once rather
    // than at each use.
    if (!table.advances) {
        table = readFnt(fntFile);
        std::lock_guard<std::mutex> lock(gFontMutex);
        gFontCache[fntFile] = table;
    }
    if (!table.loaded) {
        FontMetrics m = sizeBased(kMissingFontSize);
        m.kind_ = Kind::Bitmap;
        m.loaded_ = false;
        return m;
    }
    FontMetrics m;
    m.kind_ = Kind::Bitmap;
    m.lineHeight_ = table.lineHeight;
    m.fontSize_ = table.lineHeight;
    // The table is shared, not copied, so metrics already handed out keep working after
    // clearFontCache.
    m.advances_ = table.advances;
    return m;
}

FontMetrics FontMetrics::atlas(float cellWidth, float cellHeight, char32_t startChar) {
    FontMetrics m;
    m.kind_ = Kind::Atlas;
    m.cellWidth_ = std::max(cellWidth, 0.0f);
    m.lineHeight_ = std::max(cellHeight, 0.0f);
    m.fontSize_ = m.lineHeight_;
    m.startChar_ = startChar;
    return m;
}

float FontMetrics::advance(char32_t cp) const {
    switch (kind_) {
    case Kind::Atlas:
        return cellWidth_;
    case Kind::Bitmap:
        // Null for the fallback metrics of an unreadable font, which then measure by font size
        // below.
        if (advances_) {
            auto it = advances_->find(cp);
            return it != advances_->end() ? it->second : lineHeight_ / 2;
        }
        [[fallthrough]];
    case Kind::SizeBased:
        break;
    }
    return fontSize_ * (text::isWide(cp) ? kWide : kNarrow);
}

namespace text {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xF8 up, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and
            // ends as 0x20AC, the euro sign.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is consumed, so the bytes after it are decoded afresh: C3 41 gives
        // U+FFFD and then "A", not one replacement that swallows the letter.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// The inverse of decodeUtf8, six bits per continuation byte: U+00E9 becomes C3 A9.
std::string encodeUtf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Affects more than width: layout also treats each wide code point as a word, so a line may break
// on either side of it.
bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
           (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
           (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

namespace {

// U+3000 is also in the wide ranges, so layout must test for spaces first; it still advances by a
// wide glyph's width. A no-break space is not listed and stays inside its word.
bool isSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Collects one line at a time into `out`. Spaces wait in `pending` until the next word shows
// whether they end up inside a line or at a break. With narrow advances of 5 and a wrap of 22, "ab
// cd" would need 10 + 5 + 10 = 25, so it becomes "ab" and "cd", each 10 wide.
struct Builder {
    const FontMetrics& font;
    float wrap;
    TextLayout& out;
    std::u32string line, pending;
    float width = 0;

    float widthOf(const std::u32string& s) const {
        float w = 0;
        for (char32_t cp : s) w += font.advance(cp);
        return w;
    }
    // The small tolerance keeps rounding in summed floats from breaking a line that fits exactly.
    bool over(float w) const { return wrap > 0 && w > wrap + 1e-3f; }
    void flushLine() {
        out.lines.push_back({encodeUtf8(line), width});
        line.clear();
        width = 0;
    }
    void addWord(const std::u32string& word) {
        float w = widthOf(word);
        float sw = widthOf(pending);
        // The check for a non-empty line prevents an empty line before a first word that is too
        // wide.
        if (!line.empty() && over(width + sw + w)) {
            flushLine();  // the spaces at the break go
        } else {
            line += pending;
            width += sw;
        }
        pending.clear();
        if (over(width + w)) {
            // Too wide on its own: break between code points.
            for (char32_t cp : word) {
                float a = font.advance(cp);
                // An empty line takes its code point whatever its width, so a wrap narrower than
                // one glyph gives one glyph per line.
                if (!line.empty() && over(width + a)) flushLine();
                line.push_back(cp);
                width += a;
            }
            return;
        }
        line += word;
        width += w;
    }
    void endParagraph() {
        // Trailing spaces count towards the width only without wrapping; otherwise they are
        // dropped as at a break.
        if (wrap <= 0) {
            line += pending;
            width += widthOf(pending);
        }
        pending.clear();
        // Runs even when nothing was collected, so consecutive newlines produce empty lines that
        // add height.
        flushLine();
    }
};

} // namespace

TextLayout layout(const FontMetrics& font, const std::string& utf8, float wrapWidth) {
    TextLayout result;
    result.lineHeight = font.lineHeight();
    // No lines and no size, but the line height is already filled in.
    if (utf8.empty()) return result;
    std::u32string all = decodeUtf8(utf8);
    Builder b{font, wrapWidth, result, {}, {}, 0};
    size_t k = 0;
    while (true) {
        // The end of the text closes a paragraph just like a newline, so "a\n" gives two lines,
        // the second one empty.
        if (k == all.size() || all[k] == U'\n') {
            b.endParagraph();
            if (k == all.size()) break;
            ++k;
            continue;
        }
        char32_t cp = all[k];
        if (isSpace(cp)) {
            b.pending.push_back(cp);
            ++k;
        } else if (isWide(cp)) {
            b.addWord(std::u32string(1, cp));
            ++k;
        } else {
            size_t w = k;
            while (w < all.size() && all[w] != U'\n' && !isSpace(all[w]) && !isWide(all[w])) ++w;
            b.addWord(all.substr(k, w - k));
            k = w;
        }
    }
    float widest = 0;
    for (auto& l : result.lines) widest = std::max(widest, l.width);
    result.size = Size(widest, result.lines.size() * result.lineHeight);
    return result;
}

Size measure(const FontMetrics& font, const std::string& utf8, float wrapWidth) {
    return layout(font, utf8, wrapWidth).size;
}

void clearFontCache() {
    std::lock_guard<std::mutex> lock(gFontMutex);
    gFontCache.clear();
}

} // namespace text
} // namespace engine
