#pragma once
#include <string>
#include <vector>

#include "game/slot/bonus/WheelModel.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpResponse;
class Node;
class Widget;
} // namespace engine

// The lucky wheel. In the lobby it is the free wheel, whose end hands over to
// Fruit_End; in a level it is the bonus game of the themes without their own,
// and its destructor ends the table's presentation step however it closes.
// The server names every stop: the wheel lists its sectors, turns to each
// sector a reply names and asks again while spins are left.
class Fruit : public ZQShowLayer, public AlertDelegate {
public:
    static constexpr int kDialogZ = 5;
    static constexpr int kBusyTag = 1;
    static constexpr int kTurnTag = 77;
    static constexpr int kCharacterTag = 30;   // the drawn characters of a sector
    static constexpr float kEndFlyDrop = 150.0f;
    static constexpr float kLobbyEndWin = 2.0f, kLobbyEndNoWin = 2.5f;
    static constexpr float kSlotEndWin = 4.0f, kSlotEndNoWin = 5.0f;
    static constexpr float kLightBlink = 0.5f;

    static Fruit* create(bool lobby, const std::string& bet, const std::string& lines, bool resultFlag);
    bool init(bool lobby, const std::string& bet, const std::string& lines, bool resultFlag);

    // Set by the games that hold the wheel inside them.
    void setEndFly(bool endFly) { endFly_ = endFly; }
    bool isEndFly() const { return endFly_; }

    void onEnter() override;
    void onExit() override;
    void onOK(engine::Ref* dialog) override;

    void link();
    void ChangeCard(int index, int kind, const std::string& money);
    void setCountDown(int n);
    void rollToIndex(int index);
    void rollEnd();
    void gameover();

    bool isLobby() const { return state_.lobby; }
    bool getResultFlag() const { return resultFlag_; }
    int getSectorCount() const { return sectors_; }
    int getTickCount() const { return ticks_; }
    const WheelModel::State& getState() const { return state_; }
    engine::Node* getWheel() const { return wheel_; }

protected:
    ~Fruit() override;
    void _Load() override;

private:
    using ZQShowLayer::init;
    WheelModel::Request request() const;
    void send(const std::string& body, bool list);
    void onReply(WheelModel::Stage stage, engine::HttpResponse* response);
    void apply(const WheelModel::Outcome& outcome);
    void showFailure(WheelModel::Stage stage, WheelModel::Failure failure, const rapidjson::Value& reply);
    void tick();
    void endShow();
    void close();
    void leaveRegistries();

    bool resultFlag_ = false;
    bool endFly_ = false;
    bool handedOver_ = false;   // Fruit_End took over the lobby wheel's end
    bool ended_ = false;
    bool requested_ = false;
    std::string bet_, lines_;
    int sectors_ = 0;
    int ticks_ = 0;
    WheelModel::State state_;
    engine::Node* layout_ = nullptr;
    engine::Widget* startButton_ = nullptr;
    engine::Node* wheel_ = nullptr;
    engine::Node* lights_ = nullptr;
    engine::Node* countLabel_ = nullptr;
    engine::Node* rotary_ = nullptr;
    engine::Node* rewardLabel_ = nullptr;
    engine::Node* betLabel_ = nullptr;
    engine::Node* sumLabel_ = nullptr;
    engine::Node* rewardCountLabel_ = nullptr;
    engine::Node* finalPanel_ = nullptr;
};
