#pragma once
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "game/ui/ZQShowLayer.h"

class ZQAnimation;
namespace engine {
class Timeline;
class Widget;
} // namespace engine

// Pays out a completed card stage: the stage's emblem, the chip and VIP-point
// counts flying into their fields, the card turning gold (with a tip the first
// time) and the OK button; it closes 5 s after its last step or by OK, and its
// destruction ends the queue step that opened it.
class single_collect : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "single_collect/single_collect.csb";
    static constexpr const char* kRevealLayout = "single_collect/collectCardEffect.csb";
    static constexpr const char* kEgyptEmblem = "LevelEgypt/egypt_sc_0_show.csb";
    static constexpr const char* kTipLayout = "csDialog/csDialog_female.csb";
    static constexpr const char* kLight = "cardMap_light.png";
    static constexpr float kTipSeconds = 6.0f;
    static constexpr float kEndSeconds = 5.0f;
    static constexpr float kRevealExtra = 2.0f;
    static constexpr int kRevealZ = 3;
    static constexpr int kTipZ = 4;
    static constexpr int kAnimationZ = 1;

    using Step = std::function<void(engine::Ref*)>;

    static single_collect* create(int chips, int vipPoints, int cardId);
    bool init(int chips, int vipPoints, int cardId);

    void onEnter() override;
    // Takes the last step off the list and runs it (as an action on the popup).
    void Next();

    size_t stepsLeft() const { return steps_.size(); }

protected:
    ~single_collect() override;

private:
    void opening();
    void count(bool vip);
    void reveal();
    void tip();
    void end();

    engine::Node* emblem_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Widget* ok_ = nullptr;
    engine::Node* moneyPanel_ = nullptr;
    engine::Node* vipPanel_ = nullptr;
    engine::Node* moneyText_ = nullptr;
    engine::Node* vipText_ = nullptr;
    engine::RefPtr<engine::Timeline> egyptTimeline_;
    int chips_ = 0, vip_ = 0, cardId_ = 0;
    ZQAnimation* animation_ = nullptr;
    std::vector<Step> steps_;
};
