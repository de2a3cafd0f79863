/*
 * Wraps one engine label, built in init by the factory that fits its kind, and sends every later
 * text change through setLabelString. The number setters format first with the static helpers and
 * then take the same path.
 */
#include "game/ui/MLabel.h"

#include "engine/scene/Label.h"

namespace {
constexpr long long kBillion = 1000000000LL;
}

MLabel* MLabel::create(MLabelType kind, const std::string& text, const std::string& font, float size, int itemWidth,
                       int itemHeight, int startChar) {
    return engine::createAutoreleased<MLabel>(kind, text, font, size, itemWidth, itemHeight, startChar);
}

bool MLabel::init(MLabelType kind, const std::string& text, const std::string& font, float size, int itemWidth,
                  int itemHeight, int startChar) {
    if (!Node::init()) return false;
    kind_ = kind;
    switch (kind) {
    case MLabelSystem: label_ = engine::Label::createWithSystemFont(text, font, size); break;
    case MLabelBMFont: label_ = engine::Label::createWithBMFont(font, text); break;
    case MLabelAtlas:
        // The character map factory takes no text, so the text is set afterwards.
        label_ = engine::Label::createWithCharMap(font, itemWidth, itemHeight, startChar);
        if (label_) label_->setString(text);
        break;
    }
    // A failed factory fails init, so the text methods can use label_ without a null check once
    // create has succeeded.
    if (!label_) return false;
    addChild(label_);
    return true;
}

void MLabel::setLabelString(const std::string& text) { label_->setString(text); }

const std::string& MLabel::getLabelString() const { return label_->getString(); }

void MLabel::setNumber(long long value) { setLabelString(numberText(value)); }

void MLabel::setShortNumber(long long value) { setLabelString(shortText(value)); }

std::string MLabel::numberText(long long value) { return std::to_string(value); }

std::string MLabel::shortText(long long value) {
    // Integer division drops the fraction towards zero: 2999999999 gives "2B", -1500000000 gives
    // "-1B", and 999999999 is written in full.
    if (value >= kBillion || value <= -kBillion) return std::to_string(value / kBillion) + "B";
    return std::to_string(value);
}
