#pragma once
#include "engine/scene/Node.h"

namespace engine {

// Shows its children only where the stencil node is drawn (or, inverted, only
// where it is not). With an alpha threshold below 1, only stencil pixels whose
// alpha is above the threshold count. The stencil is not a child: it is held,
// placed in this node's space, and enters, leaves and is visited with it, so
// its actions and schedules run.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_.get(); }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;

protected:
    void onVisit() override;

private:
    RefPtr<Node> stencil_;
    float alphaThreshold_ = 1;
    bool inverted_ = false;
};

} // namespace engine
