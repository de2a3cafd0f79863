#pragma once
#include "engine/core/Geometry.h"
#include "engine/widgets/Menu.h"

// A menu that lives inside something that scrolls: a touch that travels is the
// scroll's, so an item is activated only when the touch ends near where it
// began, and a move of kSlop or more on either axis unselects it for good.
class ScrollMenu : public engine::Menu {
public:
    static constexpr float kSlop = 10;

    static ScrollMenu* create();
    // Touches beginning outside `worldRect` are left to others; an empty rectangle lifts the limit.
    void setTouchRect(const engine::Rect& worldRect) { touchRect_ = worldRect; }
    const engine::Rect& getTouchRect() const { return touchRect_; }

protected:
    bool onTouchBegan(engine::Touch* t) override;
    void onTouchMoved(engine::Touch* t) override;
    void onTouchEnded(engine::Touch* t) override;
    void onTouchCancelled(engine::Touch* t) override;

private:
    bool farFromStart(const engine::Touch* t) const;
    engine::Rect touchRect_;
    bool moved_ = false;
};
