#pragma once
#include <string>

#include "game/ui/ZQShowLayer.h"

namespace engine {
class Timeline;
class Widget;
} // namespace engine

// The "dragon" bonus entrance: three lanterns; the picked one drops, lights
// up with the spins the spin reply gave, rises, and the bonus wheel opens
// inside the scene. The wheel's end (its "N_SLOTFINISHCALLBACK") closes the
// lantern and ends the table's step; a lantern that never got its wheel ends
// the step itself when it goes.
class LanternGame : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "LevelDragon/lantern_Game.csb";
    static constexpr const char* kItem = "LevelDragon/lantern_item.csb";
    static constexpr int kLanterns = 3;
    static constexpr float kFrameInterval = 0.025f;  // the game's 40 frames per second
    static constexpr int kDownFrames = 15, kUpFrames = 20, kScaleFrames = 30;
    static constexpr float kFade = 0.6f, kLitWait = 0.5f;

    static LanternGame* create(const std::string& spins, const std::string& bet);
    bool init(const std::string& spins, const std::string& bet);

    void Click(engine::Ref* lantern);
    void ItemDown(int index);
    void ItemUp(int index);
    void Itemflutter(int index);
    void DownCallback();
    void UP();
    void UPCallback();
    void scaleCallback();
    void MSG_Slotfinish(engine::Ref*);

    int getChosen() const { return chosen_; }
    bool hasWheel() const { return wheelAdded_; }

protected:
    ~LanternGame() override;
    void _Load() override;

private:
    using ZQShowLayer::init;
    engine::Widget* lantern(int index) const;
    void after(int frames, void (LanternGame::*next)());

    std::string spins_, bet_;
    engine::Node* layout_ = nullptr;
    engine::Timeline* layoutTimeline_ = nullptr;
    engine::Timeline* items_[kLanterns] = {};
    engine::Node* bodies_[kLanterns] = {};
    int chosen_ = -1;
    int lanterns_ = 0;
    bool wheelAdded_ = false;
    bool endsStep_ = false;  // an opened lantern without its wheel ends the step when it goes
};
