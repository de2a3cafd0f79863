/*
 * Declares the layer that Fruit adds beside itself when a lobby wheel ends, with the result handed
 * over as texts that are kept for _Load to display.
 */
#pragma once
#include <string>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class Widget;
}

// The lobby wheel's result: what the spin won, and another spin for money
// through the in-level purchase path. A verified purchase opens a new wheel.
class Fruit_End : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "quorvel/LargeRotaryTable.ExportJson";
    static constexpr const char* kSheet = "quorvel/LargeRotaryTable.plist";
    static constexpr const char* kShineFrame = "btn_again.png";
    static constexpr const char* kShine = "effect/effect_Addlight.png";
    static constexpr float kShineSeconds = 1.2f;
    // Raising this trims the light further at the soft edges of the button.
    static constexpr float kShineThreshold = 0.6f;

    static Fruit_End* create(const std::string& win, const std::string& multiplier, const std::string& friends,
                             const std::string& vip, const std::string& productId, bool resultFlag);
    bool init(const std::string& win, const std::string& multiplier, const std::string& friends,
              const std::string& vip, const std::string& productId, bool resultFlag);

    void lobbyTouch(engine::Ref* sender);
    void againTouch(engine::Ref* sender);
    void MSG_FruitAgain(engine::Ref* object);

    const std::string& getProductId() const { return productId_; }

protected:
    // Not public, so outside code cannot delete the layer and has to go through its reference
    // count.
    ~Fruit_End() override;
    void _Load() override;

private:
    using ZQShowLayer::init;
    void addShine(engine::Widget* button);

    std::string win_, multiplier_, friends_, vip_, productId_;
    // Makes the destructor post N_SHOWAD. Fruit passes its own flag on and then keeps quiet, so
    // the notice goes out once.
    bool resultFlag_ = false;
    // Set by the first tap on the again button and never cleared.
    bool waitingForPurchase_ = false;
};
