#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Label;
}

// The kinds of label an MLabel can hold.
enum MLabelType : int { MLabelSystem = 0, MLabelBMFont = 1, MLabelAtlas = 2 };

// A holder of one label of any kind that is set through one call.
class MLabel : public engine::Node {
public:
    // `font`: the system font's name, the ".fnt" file or the atlas picture;
    // `size`: the system font's size; the atlas takes its glyph size and first character.
    static MLabel* create(MLabelType kind, const std::string& text, const std::string& font, float size = 24,
                          int itemWidth = 0, int itemHeight = 0, int startChar = '0');
    bool init(MLabelType kind, const std::string& text, const std::string& font, float size, int itemWidth,
              int itemHeight, int startChar);

    void setLabelString(const std::string& text);
    const std::string& getLabelString() const;
    // "%d" of `value`, or its short form.
    void setNumber(long long value);
    void setShortNumber(long long value);
    static std::string numberText(long long value);
    // Whole billions with "B" from a billion up, else the plain number.
    static std::string shortText(long long value);

    MLabelType getKind() const { return kind_; }
    engine::Label* getLabel() const { return label_; }

private:
    using engine::Node::init;
    MLabelType kind_ = MLabelSystem;
    engine::Label* label_ = nullptr;  // a child
};
