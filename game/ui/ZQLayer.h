#pragma once
#include "engine/scene/Layer.h"

// Which full-screen layer a ZQLayer is.
enum LayerType : int {
    LayerExit = 0,     // the exit dialog
    LayerCustoms = 1,  // the lobby
    LayerSlot = 2,     // the slot table
};

// Base of the full-screen layers that own the back key while on stage: entering
// pushes an entry on the root scene's back-key stack, leaving removes it. Only
// the newest entry runs, so a popup pushing its own entry takes the key until
// it goes.
class ZQLayer : public engine::Layer {
public:
    virtual bool init(LayerType type);
    LayerType getLayerType() const { return type_; }

    void onEnter() override;
    void onExit() override;

    // The back key while this layer's entry is the newest. The root scene keeps
    // the layer alive until it returns, so it may remove itself.
    virtual void OnReturnCallback() {}

    void checkback(float) { back_ = false; }
    static void setAllKeyListenEnable(bool enable) { allEnable_ = enable; }

protected:
    ~ZQLayer() override;

private:
    using engine::Layer::init;

    bool back_ = false;
    LayerType type_ = LayerExit;
    static bool allEnable_;
};
