/*
 * Rolls a long text by moving the texture rectangle of the label's sprite, not the label.
 * setContentSize records the widest line, decide compares it with the window width given to run,
 * and runUpdate then moves the window on each scheduled tick until setString or decide unschedules
 * it.
 */
#include "game/ui/RollLabel.h"

#include <algorithm>

#include "engine/scene/Sprite.h"

RollLabel* RollLabel::create() { return engine::createAutoreleased<RollLabel>(); }

bool RollLabel::init() { return Label::init(); }

void RollLabel::run(float width) {
    visibleWidth_ = width;
    offset_ = 0;
    enabled_ = true;
    // The text's update already ran (its size was asked): decide now.
    if (!dirty_) decide();
}

void RollLabel::setString(const std::string& text) {
    unschedule(kUpdateKey);
    Label::setString(text);
}

void RollLabel::setContentSize(const engine::Size& size) {
    Label::setContentSize(size);
    float widest = 0;
    for (const auto& line : lines_) widest = std::max(widest, line.width);
    textWidth_ = widest;
}

void RollLabel::updateContent() {
    Label::updateContent();
    offset_ = 0;
    decide();
}

void RollLabel::decide() {
    if (!enabled_) return;
    if (!textSprite_) {
        enabled_ = false;
    } else if (textWidth_ > visibleWidth_) {
        schedule([this](float dt) { runUpdate(dt); }, 0.0f, kUpdateKey);
    } else {
        // A text that fits clears enabled_, so later content updates decide nothing until run is
        // called again.
        enabled_ = false;
        unschedule(kUpdateKey);
    }
}

engine::Rect RollLabel::getWindow() const {
    engine::Sprite* s = textSprite_.get();
    return s ? s->getTextureRect() : engine::Rect();
}

void RollLabel::runUpdate(float dt) {
    engine::Sprite* s = textSprite_.get();
    if (!s) return;
    const float height = s->getTexture() ? s->getTexture()->getContentSize().height : getContentSize().height;
    float x = 0, w = 0;
    if (offset_ + visibleWidth_ <= textWidth_) {
        if (!started_) {
            // The start pause is a head start below zero: offset_ drops from 0 to -150 and needs 3
            // s at 50 per second to get back, while the clamp keeps x at 0.
            offset_ -= kHold * kSpeed;
            started_ = true;
        }
        offset_ += kSpeed * dt;
        // Kept inside the text on the frame the window passes its end.
        x = std::clamp(offset_, 0.0f, textWidth_ - visibleWidth_);
        w = visibleWidth_;
    } else {
        if (textWidth_ < visibleWidth_) {
            x = 0;
            w = textWidth_;
        } else {
            x = textWidth_ - visibleWidth_;
            w = visibleWidth_;
        }
        if (!endHold_) {
            endHold_ = true;
            started_ = false;
            holdTime_ = kHold;
        } else {
            holdTime_ -= dt;
            if (holdTime_ <= 0) {
                endHold_ = false;
                // This tick still draws the end; with started_ false, the next one begins the
                // start pause again.
                offset_ = 0;
            }
        }
    }
    s->setTextureRect(engine::Rect(x, 0, w, height));
}
