#pragma once
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "game/ui/AlertDelegate.h"

namespace engine {
class HttpResponse;
class ImageView;
class Sprite;
class Widget;
} // namespace engine

// The double-up: the win at stake on the colour of a card. The server
// decides ("guess.asp"); a right guess doubles the stake and may be played
// again or collected, a wrong one loses it. The table that opens it hands it
// two callbacks: the table's win (written by every decided guess) and the
// settlement (its count-up of a collect, or of a lost guess at 0).
class ZQGuess : public engine::Layer, public AlertDelegate {
public:
    static constexpr int kDialogZ = 4;
    static constexpr float kOpen = 0.3f;
    static constexpr float kLostWait = 1.0f;
    static constexpr int kCardTag = 1;  // a pile card's face

    struct Host {
        std::function<void(int)> setWin;
        std::function<void(int)> settle;
    };

    static ZQGuess* create(int amount);
    bool init(int amount);
    void setHost(Host host) { host_ = std::move(host); }

    void guess_red(engine::Ref* sender);
    void guess_black(engine::Ref* sender);
    void ZQGuess_return(engine::Ref* sender);
    void SetTouzhuMenuEnable(bool on);
    void SetGetMoneyMenuEnable(bool on);
    void showCardByColor(int colour);
    void Replace_Money();

    int getAmount() const { return amount_; }
    bool hasWon() const { return won_; }
    int getCardsShown() const { return cardsShown_; }
    engine::Node* getLayout() const { return layout_; }
    // The last card's picture, shared by every game of the run.
    static const std::string& lastCard();
    static void resetLastCard();

    void onEnter() override;
    void onExit() override;

protected:
    ~ZQGuess() override;

private:
    using engine::Layer::init;
    void guess(int colour);
    void onReply(engine::HttpResponse* response);
    void showDialog(int type, const std::string& text);
    // A card like "Img_Card" at z of "Img_Card" + the cards shown.
    engine::Sprite* makeCard(const std::string& picture, bool faceFront);
    void spinOut();

    int amount_ = 0;
    std::string bigType_ = "0";
    engine::Widget* red_ = nullptr;
    engine::Widget* black_ = nullptr;
    engine::Widget* exit_ = nullptr;
    engine::ImageView* card_ = nullptr;
    engine::Widget* reward_ = nullptr;
    engine::Node* layout_ = nullptr;
    int colour_ = 1;
    bool won_ = false;
    int cardsShown_ = 0;
    Host host_;
};
