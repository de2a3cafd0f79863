#pragma once
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {
class ClippingNode;
} // namespace engine

enum BigCardType { BigCardFemale = 0, BigCardMale = 1, BigCardCouple = 2 };

// The oversized animated picture laid over a reel column once a tall symbol
// has landed: a figure opening from its middle line inside a clipped frame
// (female, male), or the couple with the two figures sliding across it.
class BigCardAni : public engine::Node {
public:
    static constexpr float kRippleFallback = 2.0f;  // the ripple's length when its animation is missing
    static constexpr float kOpenTime = 0.3f;
    static constexpr float kEndFade = 0.5f;
    static constexpr int kOpenTag = 1;

    // Null (logged) when the kind's background picture is missing.
    static BigCardAni* create(BigCardType type);
    bool init(BigCardType type);
    // Fades the whole picture out and removes it; once.
    void endAni();

    BigCardType getKind() const { return kind_; }
    engine::ClippingNode* getClip() const { return clip_; }
    engine::Node* getStencil() const { return stencil_; }
    engine::Node* getFigure() const { return figure_; }
    engine::Node* getCouple() const { return couple_; }
    bool isOpen() const { return open_; }
    bool isEnding() const { return ending_; }

private:
    bool initFigure();
    bool initCouple();
    void intoAni();
    void openAni();

    engine::ClippingNode* clip_ = nullptr;
    engine::Sprite* stencil_ = nullptr;
    engine::Sprite* figure_ = nullptr;
    BigCardType kind_ = BigCardFemale;
    engine::Sprite* couple_ = nullptr;
    bool open_ = false;
    bool ending_ = false;
};
