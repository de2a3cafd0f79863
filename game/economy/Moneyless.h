#pragma once
#include <string>

#include "engine/scene/Node.h"

// The one-product offer that slides down from the top: kind 0 out of chips,
// kind 1 the limited package. Both buy through GameScene::GamePay (kind 2)
// with the product code the lobby's ads stored in ZQMData. The caller adds it
// where it belongs; a verified purchase ("N_PAYFINISHED") closes every open
// offer at once. An in-level limited package lets the table's queue go on
// ("N_SLOTFINISHCALLBACK") when it goes, however it goes.
class Moneyless : public engine::Node {
public:
    static constexpr float kSlideIn = 0.7f;
    static constexpr float kSlideOut = 0.4f;
    static constexpr float kTop = 1280.0f;

    // Null when the kind's layout does not load.
    static Moneyless* create(int kind);
    // The layout file of a kind ("Moneyless/Moneyless0.json" for 0).
    static std::string layoutFile(int kind);

    void setType(bool inLevel) { inLevel_ = inLevel; }
    bool isInLevel() const { return inLevel_; }
    int getKind() const { return kind_; }
    engine::Node* getLayout() const { return layout_; }
    // The product code the kind sells.
    std::string productCode() const;

    void buy(engine::Ref* sender);
    void ShowMore(engine::Ref* sender);
    void close(engine::Ref* sender);
    void MSG_Close(engine::Ref* sender);

    void onEnter() override;
    void onExit() override;

protected:
    ~Moneyless() override;

private:
    bool init(int kind);

    int kind_ = 0;
    bool inLevel_ = false;
    bool built_ = false;
    bool closing_ = false;
    engine::Node* layout_ = nullptr;  // a child
};
