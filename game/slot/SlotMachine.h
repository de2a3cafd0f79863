#pragma once
#include <array>
#include <functional>
#include <vector>

#include <rapidjson/document.h>

#include "engine/scene/Node.h"
#include "game/slot/ReelModel.h"

class Card;

// The reels of a table: five columns of four cells that roll down while a spin
// is in flight and land column by column on the stop symbols, then call the
// finish callback. The roll rules live in ReelModel; this node moves the cells.
class SlotMachine : public engine::Node {
public:
    static constexpr float kLandTime = 0.3f;
    static constexpr int kEffectSequenceTag = 1;

    static SlotMachine* create(const engine::Size& area);
    bool init(const engine::Size& area);

    void start();
    // Lands the reels; while they land a repeated stop does nothing, and with
    // the reels at rest the finish callback runs at once.
    void stop();
    void setStopData(const rapidjson::Value& viewSet);
    // Takes the stop symbols and shows them at once.
    void FirstShow(const rapidjson::Value& viewSet);
    void setFinishCallBack(std::function<void()> callback) { finish_ = std::move(callback); }

    // Null outside the 20 cells.
    Card* getCardByPos(int column, int row) const;
    Card* getCardByPos(int position) const;
    void setCardByPos(Card* card, int column, int row);
    void setCardByPos(Card* card, int position);
    engine::Vec2 getCardPosbyIndex(int column, int row, const engine::Vec2& anchor) const;
    engine::Vec2 getCardPosbyIndex(int position, const engine::Vec2& anchor) const;
    float getPosByRowNub(int row) const { return model_.rowY(row); }
    int getCodeByindex(int position) const { return model_.code(position); }
    int getLenByindex(int position) const { return model_.part(position); }

    // Win highlight: each cell's own animation, with the theme's cell effect
    // when asked; `done` runs after the longest.
    void showCardEffect(std::vector<int>& positions, const std::function<void()>& done, bool withEffect);
    void hideCardEffect(std::vector<int>& positions, bool clearEffects);
    // As hideCardEffect; with the flag also cancels a pending end.
    void stopCardEffect(std::vector<int>& positions, bool clearEffects);

    // Popped cells go to the top of their columns, above the area.
    void cardPopDown();
    // The shift cascade's rotation: each column's nodes and codes become the
    // next column's, column 4's wrap into column 0.
    void shiftRight();
    // A cascade's new symbol: the node at `position` shows `code` (part 0),
    // which the model takes too.
    void showNewSymbol(int position, int code);
    // A landed tall symbol (7, 8, 1000) gets its BigCardAni over its top cell
    // `position`, once per cell; the next spin ends them all.
    void showBigCard(int position, int code);
    void hideBigCard();

    void update(float dt) override;
    void Roll(int column);
    void reloadCardType() { model_.reloadCardType(); }
    void stopCallback();

    const ReelModel& model() const { return model_; }
    engine::Node* getReelNode() const { return reel_; }
    engine::Node* getBigCardLayer() const { return bigLayer_; }
    engine::Node* getEffectLayer() const { return effectLayer_; }

private:
    SlotMachine() : model_({0, 0}) {}
    Card*& slot(int column, int k) { return cards_[column * ReelModel::kSlots + k]; }
    Card* slot(int column, int k) const { return cards_[column * ReelModel::kSlots + k]; }
    void land(int column);
    std::string themeFolder() const;

    ReelModel model_;
    std::function<void()> finish_;
    std::array<Card*, ReelModel::kCells> cards_{};  // children of the reel node
    engine::Node* reel_ = nullptr;
    engine::Node* bigLayer_ = nullptr;
    engine::Node* effectLayer_ = nullptr;
};
