#pragma once
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/wsDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class Sprite;
class Timeline;
} // namespace engine

// The "GWTW" bonus: three face-down heroes. The pick goes to the room's
// server, whose answer names the free spins won; the hero's head turns to show
// them and the game closes. Its destructor ends the table's presentation step.
// There is no time-out: the server holds the bonus until it answers.
class Bonus_select_hero : public ZQShowLayer, public wsDelegate {
public:
    static constexpr const char* kLayout = "LevelGWTW/BonusGame.csb";
    static constexpr const char* kChoice = "ChoiceLSSmallGame";
    static constexpr const char* kCheck = "CheckLSSmallGame";
    static constexpr int kHeroes = 3;
    static constexpr int kDialogZ = 5;
    static constexpr int kIntroEnd = 50, kOutroStart = 65, kOutroEnd = 95;
    static constexpr float kFrameInterval = 0.025f;  // the game's 40 frames per second
    static constexpr int kOutroFrames = 30;
    static constexpr float kTurn = 0.5f, kShown = 3.0f;

    // The server's answer to a pick, without a scene. A success needs an
    // integer "freespin" (a number or a text of digits); anything else is
    // refused with the reply's "msg".
    struct Answer {
        bool won = false;
        int spins = 0;
        std::string msg;
    };
    static Answer readAnswer(const rapidjson::Value& frame);
    // The pick's frame: {"WebType":"ChoiceLSSmallGame","prizeNumber":n}.
    static void choiceFrame(rapidjson::Document& frame, int prizeNumber);

    static Bonus_select_hero* create();
    bool init() override;

    void onExit() override;

    void BtnSelect(engine::Ref* button, engine::Node* prizePanel, engine::Sprite* head, engine::Sprite* show);
    void LinkSelect();
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void OpenHead();
    void showClose(engine::Ref*);

    bool isSelected() const { return selected_; }
    int getPrizeNumber() const { return prizeNumber_; }
    int getHeroCount() const { return heroes_; }

protected:
    ~Bonus_select_hero() override;
    void _Load() override;

private:
    void leaveSocket();

    engine::Node* layout_ = nullptr;
    engine::Timeline* timeline_ = nullptr;
    bool selected_ = false;
    bool answered_ = false;
    bool endsStep_ = false;  // set once the game is made: a failed init ends no step
    int heroes_ = 0;
    engine::Node* head_ = nullptr;
    engine::Node* panel_ = nullptr;
    int prizeNumber_ = 0;
};
