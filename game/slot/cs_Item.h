#pragma once
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"


// One place of the card panel: a stage's node in the seat layout, with its
// progress text, its glow and hovering card, and its turn to the stage's
// picture once the stage is reached or owned. Not a node itself.
class cs_Item {
public:
    static constexpr int kGlowTag = 1;
    static constexpr int kBobTag = 1;
    static constexpr int kTurnTag = 2;
    static constexpr const char* kGlowFrame = "effect_cs_0.png";
    static constexpr const char* kBuffFrame = "effect_cs_buff_0.png";

    // The flag is not used.
    static cs_Item* create(engine::Node* node, int index, bool flag);
    virtual ~cs_Item();

    virtual void unlock(float seconds);
    virtual void setEffect(bool on);
    virtual void setNub(int count, int max);
    virtual void showGet();
    virtual void setEffectVisit(bool on);
    virtual void change(engine::Ref* sender);

    engine::Node* getNode() const { return node_.get(); }
    int getIndex() const { return index_; }
    bool isEffectOn() const { return effect_; }
    bool isUnlocked() const { return unlocked_; }

protected:
    cs_Item(engine::Node* node, int index) : node_(node), index_(index) {}
    virtual void setUp();

    engine::RefPtr<engine::Node> node_;
    int index_ = 0;
    bool effect_ = false;
    bool unlocked_ = false;
};
