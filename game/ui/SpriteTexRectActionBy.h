#pragma once
#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

// Grows or shrinks the shown part of a sprite's texture by `delta` over the
// duration, keeping the rectangle's origin: a positive width reveals more of
// the picture to the right. Runs on sprites only. Changes that other actions
// make to the same rectangle meanwhile add up with this one.
class SpriteTexRectActionBy : public engine::ActionInterval {
public:
    static SpriteTexRectActionBy* create(float duration, const engine::Size& delta);
    bool init(float duration, const engine::Size& delta);

    ~SpriteTexRectActionBy() override = default;
    SpriteTexRectActionBy* clone() const override;
    SpriteTexRectActionBy* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float time) override;

private:
    engine::Size delta_;
    engine::Size start_;
    engine::Size previous_;
};
