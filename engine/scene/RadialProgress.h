#pragma once
#include "engine/scene/DrawState.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// Shows a sprite's picture swept around its centre: the percentage (0 to 100)
// of a full turn from twelve o'clock, clockwise, or anticlockwise when reversed.
// The sprite is held, not a child; the node takes its size.
class RadialProgress : public Node, public Drawable {
public:
    static RadialProgress* create(Sprite* sprite);
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    // Clamped to 0..100.
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    bool describeDraw(DrawRecord& out) const override;

protected:
    void onVisit() override { noteVisit(this); }

private:
    RefPtr<Sprite> sprite_;
    float percent_ = 0;
    bool reverse_ = false;
};

} // namespace engine
