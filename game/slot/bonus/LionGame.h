#pragma once
#include <functional>
#include <string>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class Timeline;
class Widget;
} // namespace engine
class Fruit;

// A second "dragon" entrance to the bonus wheel: a lion dance with three
// floating lights; tapping one opens the wheel inside the scene. It stands
// outside the table's queue, so it never ends a step itself: its wheel's end
// ("N_SLOTFINISHCALLBACK") closes it, and without a wheel it simply closes.
class LionGame : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "LevelDragon/lion.csb";
    static constexpr int kLights = 3;
    static constexpr float kNextWait = 1.0f;
    static constexpr float kDropHeight = 1280.0f;
    static constexpr float kDrop = 0.3f, kJump = 0.5f, kJumpHeight = 100.0f;
    static constexpr int kJumps = 2;
    static constexpr float kBlinkWait = 4.0f, kBlinkShown = 0.1f;

    // Makes the wheel from the bet; tests put a failing one here, an empty one restores Fruit::create.
    using WheelFactory = std::function<Fruit*(const std::string& bet)>;
    static void setWheelFactory(WheelFactory factory);

    static LionGame* create(const std::string& reward, const std::string& bet);
    bool init(const std::string& reward, const std::string& bet);

    void menucallback(engine::Ref* light);
    void showNext();
    void MSG_Slotfinish(engine::Ref*);

    bool hasWheel() const { return wheelAdded_; }
    bool isPicked() const { return picked_; }
    engine::Node* getLayout() const { return layout_; }
    engine::Timeline* getTimeline() const { return timeline_; }

protected:
    ~LionGame() override;
    void _Load() override;
    void ActionCallBack() override;
    void onExit() override;

private:
    using ZQShowLayer::init;
    using ZQShowLayer::initWithColor;
    engine::Widget* light(int index) const;
    void play(int from, int to, bool loop);

    std::string reward_, bet_;
    engine::Node* layout_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    engine::Node* rewardLabel_ = nullptr;
    int lights_ = 0;
    bool picked_ = false;
    bool wheelAdded_ = false;
};
