/*
 * Flows a list of elements into positioned labels and nodes. Edits only set formatDirty_; the next
 * visit, or a query for size, pieces or line count, then runs formatText() once for all of them.
 * That fills lines from left to right, adds up their heights, and only then sets vertical
 * positions, because the top is unknown until the total is.
 */
#include "engine/widgets/RichText.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "engine/scene/TextMetrics.h"

namespace engine {

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* e = new RichElementText(tag, color, opacity);
    e->text_ = text;
    e->font_ = fontName;
    e->size_ = fontSize;
    // Elements are handed out autoreleased: one that is not added to a text or retained goes away
    // with the pool.
    e->autorelease();
    return e;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity, const std::string& file) {
    auto* e = new RichElementImage(tag, color, opacity);
    e->file_ = file;
    e->autorelease();
    return e;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity, Node* node) {
    auto* e = new RichElementCustomNode(tag, color, opacity);
    // The element's own reference keeps the node alive while a new layout takes it off the text
    // and adds it again.
    e->node_.reset(node);
    e->autorelease();
    return e;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* e = new RichElementNewLine(tag, color, opacity);
    e->autorelease();
    return e;
}

RichText* RichText::create() { return createAutoreleased<RichText>(); }

bool RichText::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void RichText::pushBackElement(RichElement* e) {
    if (!e) return;
    elements_.emplace_back(e);
    formatDirty_ = true;
}

void RichText::insertElement(RichElement* e, int index) {
    if (!e) return;
    // An index out of range is clamped to the nearest end here, whereas removeElement() ignores
    // it.
    index = std::clamp(index, 0, static_cast<int>(elements_.size()));
    elements_.insert(elements_.begin() + index, RefPtr<RichElement>(e));
    formatDirty_ = true;
}

void RichText::removeElement(int index) {
    if (index < 0 || index >= static_cast<int>(elements_.size())) return;
    elements_.erase(elements_.begin() + index);
    formatDirty_ = true;
}

// Takes out every entry that points to this element, if it was added more than once.
void RichText::removeElement(RichElement* e) {
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [&](const RefPtr<RichElement>& r) { return r.get() == e; }),
                    elements_.end());
    formatDirty_ = true;
}

void RichText::setVerticalSpace(float space) {
    verticalSpace_ = space;
    formatDirty_ = true;
}

void RichText::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    formatDirty_ = true;
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    formatDirty_ = true;
}

const Size& RichText::getContentSize() const {
    // The layout may ask for the size itself; formatting_ makes such a call return the present
    // value instead of recursing.
    if (formatDirty_ && !formatting_) const_cast<RichText*>(this)->formatText();
    return size_;
}

const std::vector<RichText::Piece>& RichText::getPieces() const {
    if (formatDirty_ && !formatting_) const_cast<RichText*>(this)->formatText();
    return pieces_;
}

int RichText::getLineCount() const {
    // Called for its side effect: it brings lines_ up to date.
    getPieces();
    return lines_;
}

void RichText::onVisit() {
    // Runs before the base visit, so that this visit already works with the new labels and nodes.
    if (formatDirty_) formatText();
    Widget::onVisit();
}

void RichText::formatText() {
    formatting_ = true;
    // Cleared at the start, so a change flagged during the layout is kept for the next run.
    formatDirty_ = false;
    for (auto& p : pieces_)
        if (p.label) removeRenderer(p.label);
        else if (p.node) removeRenderer(p.node);
    pieces_.clear();
    // 0 means no wrapping, which also holds for a fixed size whose width is 0.
    const float wrap = ignoreSize_ ? 0 : customSize_.width;
    struct Line {
        std::vector<size_t> pieces;
        float height = 0;
    };
    std::vector<Line> lines(1);
    float x = 0;
    // A line without pieces keeps height 0, so a blank line adds only the vertical space.
    auto newLine = [&] {
        lines.emplace_back();
        x = 0;
    };
    auto place = [&](Piece p) {
        p.position.x = x;
        p.line = static_cast<int>(lines.size()) - 1;
        x += p.size.width;
        lines.back().height = std::max(lines.back().height, p.size.height);
        // Lines store indices, not pointers, because pieces_ may reallocate as it grows.
        lines.back().pieces.push_back(pieces_.size());
        pieces_.push_back(p);
    };
    auto textPiece = [&](RichElementText* e, const std::string& s, const FontMetrics& m) {
        Piece p;
        p.element = e;
        p.label = Label::createWithSystemFont(s, e->getFontName(), e->getFontSize());
        p.label->setAnchorPoint({0, 0});
        p.label->setTextColor(Color4B(e->getColor().r, e->getColor().g, e->getColor().b, e->getOpacity()));
        p.size = Size(text::measure(m, s).width, m.lineHeight());
        addRenderer(p.label);
        place(p);
    };
    for (auto& holder : elements_) {
        RichElement* el = holder.get();
        switch (el->getType()) {
        case RichElement::Type::NewLine: newLine(); break;
        case RichElement::Type::Image:
        case RichElement::Type::CustomNode: {
            Node* n = el->getType() == RichElement::Type::Image
                          ? static_cast<Node*>(Sprite::create(static_cast<RichElementImage*>(el)->getFile()))
                          : static_cast<RichElementCustomNode*>(el)->getNode();
            if (!n) break;  // a missing picture stays missing
            Piece p;
            p.element = el;
            p.node = n;
            p.size = Size(n->getContentSize().width * n->getScaleX(), n->getContentSize().height * n->getScaleY());
            // A node too wide for any line stays where it is when x is 0, as a break would only
            // leave an empty line. The small tolerance keeps rounding in the summed widths from
            // breaking an exact fit.
            if (wrap > 0 && x > 0 && x + p.size.width > wrap + 1e-3f) newLine();
            addRenderer(n);
            place(p);
            break;
        }
        case RichElement::Type::Text: {
            auto* e = static_cast<RichElementText*>(el);
            FontMetrics m = FontMetrics::sizeBased(e->getFontSize());
            std::u32string all = text::decodeUtf8(e->getText());
            std::u32string run;  // what goes on the current line
            float runWidth = 0;
            // Turns the collected run into one label. Until then the pen stands at x + runWidth,
            // so each break must flush first or the text would land on the next line.
            auto flush = [&] {
                if (!run.empty()) textPiece(e, text::encodeUtf8(run), m);
                run.clear();
                runWidth = 0;
            };
            size_t i = 0;
            while (i < all.size()) {
                if (all[i] == U'\n') {
                    flush();
                    newLine();
                    ++i;
                    continue;
                }
                // A word (or one wide code point, or one space) at a time.
                size_t j = i + 1;
                // "ab cd" is taken as "ab", " " and "cd". A wide code point stands alone, so a
                // line can break on either side of it.
                if (all[i] != ' ' && !text::isWide(all[i]))
                    while (j < all.size() && all[j] != ' ' && all[j] != U'\n' && !text::isWide(all[j])) ++j;
                std::u32string word = all.substr(i, j - i);
                float w = 0;
                for (char32_t cp : word) w += m.advance(cp);
                // With wrap 100 and 80 used, a word of 30 moves to a new line. A word at the start
                // of a line never moves.
                if (wrap > 0 && x + runWidth + w > wrap + 1e-3f && (x + runWidth) > 0) {
                    flush();
                    newLine();
                    if (word == U" ") {  // a break eats its space
                        i = j;
                        continue;
                    }
                }
                // A word wider than a whole line is split by code points. The test above has
                // already put it on a fresh line: at wrap 100 and 30 per code point, three fit and
                // the fourth breaks.
                if (wrap > 0 && w > wrap + 1e-3f) {
                    for (char32_t cp : word) {
                        float a = m.advance(cp);
                        if (x + runWidth + a > wrap + 1e-3f && (x + runWidth) > 0) {
                            flush();
                            newLine();
                        }
                        run.push_back(cp);
                        runWidth += a;
                    }
                } else {
                    run += word;
                    runWidth += w;
                }
                i = j;
            }
            // The next element may have another font or colour, so a run never crosses elements.
            flush();
            break;
        }
        }
    }
    // A final line break opens a line that nothing fills. One such line is dropped: "a\n" counts
    // as one line, "a\n\n" as two.
    if (lines.back().pieces.empty() && lines.size() > 1 && lines.back().height == 0) lines.pop_back();
    float total = 0;
    float widest = 0;
    int used = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        // Without a single piece no line counts, so both the line count and the total height are
        // 0.
        if (lines[l].pieces.empty() && lines[l].height == 0 && pieces_.empty()) continue;
        // The space goes only between lines: heights 20 and 30 with space 5 give 55.
        total += lines[l].height + (used > 0 ? verticalSpace_ : 0);
        ++used;
        for (size_t idx : lines[l].pieces) widest = std::max(widest, pieces_[idx].position.x + pieces_[idx].size.width);
    }
    lines_ = used;
    Size size = ignoreSize_ ? Size(widest, total)
                            : Size(customSize_.width, customSize_.height > 0 ? customSize_.height : total);
    // Top-down: the first line at the top, pieces on a line share its bottom.
    float top = size.height;
    // Continuing with 20, 30 and space 5 at height 55: the first line's bottom is 35, the second's
    // 0. A larger fixed height leaves its spare room below the text.
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) top -= verticalSpace_;
        float bottom = top - lines[l].height;
        for (size_t idx : lines[l].pieces) {
            Piece& p = pieces_[idx];
            p.position.y = bottom;
            Node* n = p.label ? static_cast<Node*>(p.label) : p.node;
            Vec2 a = n->getAnchorPoint();
            // Adding the anchor's share puts the lower-left corner at the piece's position,
            // whatever anchor a custom node has.
            n->setPosition(p.position.x + a.x * p.size.width, p.position.y + a.y * p.size.height);
        }
        top = bottom;
    }
    // Calls Node directly, since the override in this class would mark the layout dirty again.
    Node::setContentSize(size);
    formatting_ = false;
}

void RichText::copySpecialProperties(Widget* model) {
    auto* m = dynamic_cast<RichText*>(model);
    if (!m) return;
    // The copy gets its own list that refers to the same element objects; its pieces come from its
    // own next layout, hence the dirty flag.
    elements_ = m->elements_;
    verticalSpace_ = m->verticalSpace_;
    ignoreSize_ = m->ignoreSize_;
    customSize_ = m->customSize_;
    formatDirty_ = true;
}

} // namespace engine
