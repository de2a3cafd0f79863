#pragma once
#include <string>

#include "engine/scene/Label.h"

// A one-line system-font label that shows a text wider than its window as a
// marquee: 3 s still at the start, 50 pixels per second to the end, 3 s still
// there, back to the start, again.
//
// Order of use: setString, then run(width). The content update runs lazily
// (at the frame's visit or when the size is asked), and that update decides
// whether to scroll; when it has already run, run decides at once.
class RollLabel : public engine::Label {
public:
    static constexpr float kSpeed = 50.0f;
    static constexpr float kHold = 3.0f;
    static constexpr const char* kUpdateKey = "runUpdate";

    static RollLabel* create();
    bool init() override;

    void run(float width);
    void setString(const std::string& text) override;
    void setContentSize(const engine::Size& size) override;
    void updateContent() override;

    bool isEnabled() const { return enabled_; }
    bool isScrolling() const { return isScheduled(kUpdateKey); }
    float getTextWidth() const { return textWidth_; }
    // The part of the rendered text in sight (texture rectangle of its sprite).
    engine::Rect getWindow() const;

protected:
    ~RollLabel() override = default;

private:
    void decide();
    void runUpdate(float dt);

    float visibleWidth_ = 0;
    float offset_ = 0;
    float textWidth_ = 0;
    bool endHold_ = false;
    bool started_ = false;
    float holdTime_ = 0;
    bool enabled_ = false;
};
