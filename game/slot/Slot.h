#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsDelegate.h"
#include "game/slot/RoomState.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQLayer.h"

namespace engine {
class Node;
class Touch;
} // namespace engine

class SlotMachine;
class ZQAnimation;
class SlotUserPel;
class Customs_Wall;
class PropIcon;
class cs_select_panel;

// The slot table: one layer per level, built from the room state of the join
// answer, with the bet, line, spin/stop and double-up controls, the entry
// animation, leaving the level and rejoining after a lost socket.
//
// Open seams (each filled by the class or step named; nothing stands in):
//   machine_     SlotMachine, the reels ("slot_panel" stays empty; "viewSet"
//                waits in the stored reply for SlotMachine::FirstShow)
//   startTouchEvent, Start     the spin protocol (the spin button does nothing)
//   showQueue_   the presentation queue runs what is pushed here ("TypeFinish"
//                for free spins left in the room state)
//   winCounter_  ZQAnimation, the win counter (z 5)
//   ownSeat_     SlotUserPel on "pel_self" (a tap on it does nothing)
//   otherSeats_  Customs_Wall and the five seats; leftRank, Level_vip_act
//   propIcon_    PropIcon and PropLayer
//   cardPanel_   cs_select_panel (the card keys wait in the stored reply)
//   showLinePreview   ZQLine at tag 24 (the line button only counts)
//   "btn_menu_btn"    no handler until the in-level menu
//   jackpot labels, red moon, lantern meter, treasure map, lights, table chat
//   ShowGuess         adds no ZQGuess yet
// Observers now: "N_TOCUSTOMS" and "N_FREEROLLENABLE"; the others arrive with
// the handlers they call.
class Slot : public ZQLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr int kLinePreviewTag = 24;
    static constexpr int kLeftTableTag = 183;
    static constexpr int kLeftTableZ = 10;
    static constexpr int kRefuseZ = 10;
    static constexpr int kWinCounterZ = 5;
    static constexpr float kRejoinTimeout = 15.0f;
    static constexpr const char* kRefuseName = "roomRefused";
    static constexpr const char* kRejoinFailName = "rejoinRefused";
    static constexpr int kRejoinTimeoutTag = 1830;

    static Slot* create(int level, const rapidjson::Value& reply, ZQMData::LevelType type);

    void OnReturnCallback() override;
    virtual bool init(int level, const rapidjson::Value& reply, ZQMData::LevelType type);
    void onCancel(engine::Ref* sender) override;
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;
    void onWSError(const ErrorCode& code, std::string text) override;
    void onWSClose() override;

    void onHttpRequestInitialize(const rapidjson::Value& reply);
    void LoadRes();

    void BetTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void LineTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    // Bet and line count of the current spin, as decimal texts.
    std::string getCurrentBet() const;
    std::string getCurrentLine() const;

    void setStopBtnAuto(bool showStart);
    bool isAutoBtn() const;
    void autoTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void StopAutoRoll();
    void Freestart(float dt);
    void SetStartBtnEnable(bool on);
    void setFreeBtnEnable(bool on);
    void setBetNLineEnable(bool on);
    void setBtnFreeCount(std::string count);

    void ShowGuess(engine::Ref* sender);
    void ShowSguesee_Btn(bool show);
    void imgBetRollAction(engine::Ref* sender);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Leaves the level; `sender` is the dialog that asked, or null. Once only.
    void MSG_ToCustoms(engine::Ref* sender);
    void MSG_FreeRollEnable(engine::Ref* object);
    void rejoin(engine::Ref* sender);
    // The left-table dialog (tag 183); the text is not shown.
    void showLoginOut(std::string text);
    bool checkLevelData(std::string key) const;

    // The spin protocol sets these from its results.
    void setGuessAllowed(bool allowed) { guessAllowed_ = allowed; }

    // State for the parts built on top of the table, and for tests.
    int getLevel() const { return level_; }
    ZQMData::LevelType getLevelType() const { return type_; }
    const std::vector<int>& getBets() const { return bets_; }
    int getBetIndex() const { return betIndex_; }
    int getLineCount() const { return lines_; }
    int getMaxLines() const { return maxLines_; }
    bool isRoomBound() const { return bound_; }
    bool isSpinAllowed() const { return spinAllowed_; }
    const std::vector<std::string>& getShowQueue() const { return showQueue_; }
    const rapidjson::Document& getStoredReply() const { return storedReply_; }
    const std::string& getSeatData() const { return seatData_; }
    engine::Node* getLayoutRoot() const { return root_; }
    engine::Node* getSlotPanel() const { return slotPanel_; }

    // Spin-protocol seam: the spin button's handler and the spin start.
    void startTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void Start(engine::Ref* sender);

protected:
    ~Slot() override;

private:
    void leaveRegistries();
    void refuseRoom();
    void showLinePreview();
    void updateBetLabels();
    void setLabelNub(engine::Node* label, int value, int mode);
    void onRejoinAnswer(rapidjson::Document& document);
    void pressScale(engine::Node* button, float scale, float seconds);

    int level_ = 0;
    int tableCode_ = 0;
    int seatCount_ = 0;
    ZQMData::LevelType type_ = ZQMData::Multi;
    std::vector<int> bets_;
    int betIndex_ = 0;
    int lines_ = 0;
    int maxLines_ = 0;
    int spinBet_ = 0, spinLines_ = 0;  // captured when a spin starts

    engine::Node* root_ = nullptr;
    engine::Node* slotBg_ = nullptr;
    engine::Node* slotPanel_ = nullptr;
    engine::Node* betIcon_ = nullptr;
    engine::Node* userPanel_ = nullptr;
    engine::Node* selfPanel_ = nullptr;
    engine::Widget* betButton_ = nullptr;
    engine::Widget* lineButton_ = nullptr;
    engine::Node* betLabel_ = nullptr;
    engine::Node* lineLabel_ = nullptr;
    engine::Node* totalLabel_ = nullptr;
    engine::Widget* startButton_ = nullptr;
    engine::Widget* stopButton_ = nullptr;
    engine::Widget* guessButton_ = nullptr;

    // Seams, null until their classes exist.
    ZQAnimation* winCounter_ = nullptr;
    SlotMachine* machine_ = nullptr;
    SlotUserPel* ownSeat_ = nullptr;
    Customs_Wall* otherSeats_ = nullptr;
    PropIcon* propIcon_ = nullptr;
    cs_select_panel* cardPanel_ = nullptr;

    bool spinButtonEnabled_ = true;
    bool stopButtonEnabled_ = true;
    bool spinAllowed_ = true;
    bool autoSpin_ = false;
    float holdTime_ = 0;
    bool freeMode_ = false;
    std::string freeCountShown_ = "0";
    bool guessAllowed_ = false;
    int highLevel_ = 0;
    std::string seatData_;
    int freeCount_ = 0;
    int jackpotPool_ = 0;
    bool propVisible_ = false;
    int columnCentres_[5] = {0, 0, 0, 0, 0};
    std::vector<std::string> showQueue_;
    rapidjson::Document storedReply_;
    RoomState room_;
    bool bound_ = false;
    bool leaving_ = false;
};
