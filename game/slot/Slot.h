#pragma once
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsDelegate.h"
#include "game/slot/JackpotRoll.h"
#include "game/slot/PresentationQueue.h"
#include "game/slot/RoomState.h"
#include "game/slot/SpinState.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQLayer.h"

namespace engine {
class Node;
class Touch;
} // namespace engine

class DrawLines;
class SlotMachine;
class ZQAnimation;
class SlotUserPel;
class Customs_Wall;
class PropIcon;
class cs_select_panel;
namespace engine {
class LoadingBar;
}

// The slot table: one layer per level, built from the room state of the join
// answer, with the bet, line, spin/stop and double-up controls, the entry
// animation, leaving the level and rejoining after a lost socket.
//
// Open seams (each filled by the class named; nothing stands in):
//   none
// Built: the win counter (ZQAnimation at kWinCounterZ), the payline layer
// (DrawLines on "Image_slot_bg"), the win-line display, the line preview
// (ZQLine at tag 24), the props list (PropLayer at z 7), the own seat and the
// wall of the other players with its jackpot banner (act_bannerTips; SlotSeats.cpp), the bonus wheel (Fruit at
// kBonusGameZ, SlotBonus.cpp) and the themes' own bonus games (JugGame,
// BonusGame, Bonus_select_hero at kBonusGameZ, LanternGame at z 5), the win
// and feature effects of the queue steps and the mega-win announcement
// (ZQBreakSingle at kBreakZ; SlotEffects.cpp),
// the level-up popup (LeveUp), the card panel of Single levels (cs_select_panel
// on "Pel_user") with its reward popup (single_collect; SlotCards.cpp),
// the own panel ("N_SLOTSHOWSELFDETAIL": UserInfo_Main at kSelfDetailZ through
// SlotScreens, and the "PromptedToChange" step's dialog that opens it),
// the red moon (RedMoon on "pel_redmoon"), the jackpot label's roll, the
// prop icon (PropIcon on "pel_self", the props list's opener), the experience
// prop's flights and the "egypt" treasure map's button and won piece
// (SlotProps.cpp), the menu ("btn_menu_btn"), the table chat on "pel_notice",
// settings, help, invitations and the activity results (SlotMenu.cpp), the
// free-spin award effects, the bonus lines' highlight (SlotBonus.cpp),
// the free-spin total and share popups (freeSpinGetMoney, sharefreespin at
// kFreeSpinPopupZ), the double-up (ZQGuess at kGuessZ, settled by Gold_Romve),
// the red-envelope offer ("Laiseewin": LaiseeSend at z 8),
// the offers (Act_Props_Buy at tag 135, the limited package and the
// out-of-chips offer: Moneyless at tags 178 and 177, all at z 8; SlotSpin.cpp),
// the cascades (showEndAni), the lantern meter, the sticky wilds, the "GWTW"
// free-spin background, the blue fire, the win particles, the cannons and the
// "christmas" lights (on the layout's "pel_light"; SlotTheme.cpp), the points
// activity's panel (Level_vip_act at kVipActZ, with "isOpenFbActivity" 1).
// Observers now: "N_TOCUSTOMS", "N_FREEROLLENABLE", "N_SLOTFINISHCALLBACK",
// "N_SHOWCARDWINARRAY", "N_TOFURIT", the seat's "N_SETMONEY", "N_SETNAME",
// "N_SETCHIP", "NSETHEAD", "N_Experience", "N_LAISEE", "N_SLOTSHOWSELFDETAIL",
// "N_JACKPOT", "N_SLOTJACKPOTEFFECT", "N_SLOTPANELFIRE", "N_SETFREE",
// "N_SLOTUSEREFFECT", "N_TOSETTING", "N_TOHELP", "N_INVITEFRIENDS".
class Slot : public ZQLayer, public AlertDelegate, public wsDelegate {
public:
    static constexpr int kLinePreviewTag = 24;
    static constexpr int kLeftTableTag = 183;
    static constexpr int kLeftTableZ = 10;
    static constexpr int kRefuseZ = 10;
    static constexpr int kWinCounterZ = 5;
    static constexpr int kLineLayerZ = 1;
    static constexpr int kLinePreviewZ = 1;
    static constexpr int kPropLayerZ = 7;
    static constexpr float kLineOverhang = 20.0f;
    static constexpr float kEntryMove = 0.3f;
    static constexpr float kChipFlyDelay = 0.3f;
    static constexpr float kChipFlyTime = 0.4f;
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
    // The double-up's decided amount becomes the table's win.
    void setWin(int win) { spin_.win = win; }
    static constexpr int kGuessZ = 8;
    static constexpr int kFreeSpinPopupZ = 7;

    // State for the parts built on top of the table, and for tests.
    int getLevel() const { return level_; }
    ZQMData::LevelType getLevelType() const { return type_; }
    const std::vector<int>& getBets() const { return bets_; }
    int getBetIndex() const { return betIndex_; }
    int getLineCount() const { return lines_; }
    int getMaxLines() const { return maxLines_; }
    bool isRoomBound() const { return bound_; }
    bool isSpinAllowed() const { return spin_.spinAllowed; }
    const std::vector<std::string>& getShowQueue() const { return queue_.steps(); }
    const rapidjson::Document& getStoredReply() const { return storedReply_; }
    const std::string& getSeatData() const { return seatData_; }
    engine::Node* getLayoutRoot() const { return root_; }
    engine::Node* getSlotPanel() const { return slotPanel_; }

    // The spin (SlotSpin.cpp).
    static constexpr int kFailureTag = 157;
    static constexpr int kFailureZ = 7;
    static constexpr float kRequestDelay = 0.5f;
    static constexpr float kWatchdog = 10.0f;
    static constexpr float kHoldForAuto = 1.0f;
    void startTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void AutomaticRoll(float dt);
    void Start(engine::Ref* sender);
    void NetWorking(float dt);
    void actionFinish();
    void endMoney();
    void NetBackReturn(float dt);
    void FrashAttribute();
    bool finishRollOrShow(int flag, bool on);
    void Gold_Romve(int win);
    // The presentation queue.
    void ShowAnimat();
    void MSG_ListCallback(engine::Ref* object);
    void MSG_ListCallbackdelay(float delay);
    void ActionlistCallback(float dt);
    void ActionlistCallbackTwo(float dt);
    void showOtherCardWin(int kind);
    void ForeachCardWin(bool show);
    void showEndAni();

    // The bonus games (SlotBonus.cpp): the "fruit" step, and "N_TOFURIT"
    // adding the theme's game at kBonusGameZ; the game's end continues the queue.
    static constexpr int kBonusGameZ = 8;
    void showBonusGame();
    void MSG_ShowFruit(engine::Ref* object);
    // The bonus lines' highlight; "romanholiday", "Pirates" and "GWTW" end the
    // step after the last line's, the others fly the bonus symbols, whose
    // first arrival posts "N_TOFURIT".
    void ForeachBounsWin();
    // Tests drive the highlight with lines the queue has not emptied.
    void setBonusLines(std::vector<TextLine> lines) { spin_.bonusLines = std::move(lines); }

    // The menu and the screens the table's notifications open (SlotMenu.cpp),
    // each through SlotScreens; a null screen adds nothing.
    static constexpr int kMenuZ = 7;
    static constexpr int kSettingZ = 10;
    static constexpr int kHelpZ = 7;
    static constexpr int kInviteTag = 185;
    static constexpr int kInviteZ = 7;
    static constexpr int kActivityZ = 7;
    static constexpr const char* kMenuName = "suspMenu";
    void Menuclick(engine::Ref* sender, engine::Widget::TouchEventType type);
    void MenuBtnClick(engine::Ref* sender);
    void MSG_ToSetting(engine::Ref* object);
    void MSG_ToHelp(engine::Ref* object);
    void MSG_ShowInviteFriends(engine::Ref* object);
    // Outside the queue: with a popup tagged kQueuePopupTag up they show nothing.
    void ShowActivityWin(int a, int b, int c, int d);
    void ShowActivityLose(int a, int b);

    // The win lines (SlotLines.cpp).
    // Draws a win line on the payline layer; nothing before the layer exists
    // or in the themes that show no lines ("vampire", "romanholiday").
    void drawline(int lineNo, std::vector<int>& positions, bool clear);
    void drawlineClear();
    void ShowCardWin_Array();
    void MSG_ShowCardWin(engine::Ref* object);
    // The props list at z 7; the prop icon opens it.
    void showPropLayer();
    ZQAnimation* getWinCounter() const { return winCounter_; }
    DrawLines* getDrawLines() const { return drawLines_; }
    size_t getLineIndex() const { return lineIndex_; }

    // The jackpot label and the prop on (SlotProps.cpp).
    static constexpr int kPropIconZ = 1;
    static constexpr const char* kJackpotPropEffect = "jackpotPropEffect";
    void MSG_setJACKPOT(engine::Ref* object);
    void runlabel(float dt);
    engine::Node* getJaskPotText() const { return jackpotLabel_; }
    void ShowPropJackPotEffEct(bool on);
    PropIcon* getPropIcon() const { return propIcon_; }
    // Where the prop flights start (world): the prop icon's centre.
    engine::Vec2 propStart() const;
    const JackpotRoll& getJackpotRoll() const { return jackpotRoll_; }
    // The experience prop's two flights to the own seat, which shows the new
    // experience when they land.
    static constexpr const char* kExperienceFlight = "particle_exper";
    static constexpr int kExperienceFlightZ = 5;
    void ShowPropExp();
    // The "egypt" treasure map: the button (Multi levels) and a won piece's flight.
    static constexpr int kMapButtonZ = 2;
    static constexpr int kMapZ = 5;
    static constexpr int kMapTag = 1190;
    static constexpr int kPuzzleFlightZ = 5;
    engine::Node* getMapButton() const { return mapButton_; }

    // The themes' mechanics (SlotTheme.cpp).
    static constexpr int kWildLayerTag = 187;
    static constexpr int kWildLayerZ = 2;
    static constexpr int kLanternFireTag = 184;
    static constexpr int kLanternFireZ = 2;
    static constexpr int kLanternCopyZ = 3;
    void ShowPop();
    void CardPopFinish(float dt);
    void cardPopDown();
    void cardRefresh();
    // The fall alone: every node more than 10 points from its row's centre drops into it.
    void dropCards();
    void ShowSlotToRight();
    void CardToRight();
    void CardToRightReload();
    void CardToRightCallback(engine::Ref* sender);
    void UploadDragonJackpot();
    void ShowFreeEffect(bool on);
    void MSG_ShowblueFire(engine::Ref* object);
    void MSG_showJackpoteffect(engine::Ref* object);
    void MSG_SETFREE(engine::Ref* object);
    // "N_SLOTUSEREFFECT": cannons in "Pirates" (0 at rest, otherwise three volleys).
    static constexpr int kCannonTag = 1;
    void MSG_ShowUserEffect(engine::Ref* object);
    void CannonFire(engine::Node* panel, int form, std::string file);
    bool isFreeEffectOn() const { return freeEffectOn_; }
    // --- seats, the wall and the popups it opens (SlotSeats.cpp) ---
    static constexpr int kRequestZ = 6;
    static constexpr int kLaiseeTag = 179;
    static constexpr int kGiftShopTag = 180;
    static constexpr int kGiftShopZ = 8;
    static constexpr int kAddDialogTag = 186;
    static constexpr int kQueuePopupTag = 135;
    static constexpr int kWallZ = 2;
    static constexpr int kLeftRankZ = 3;
    static constexpr int kVipActZ = 1;  // the points activity's panel, with "isOpenFbActivity" 1
    // Kind 1 at z 7, tag 186, one at a time; 2 at z 9; 3 at z 8, tag 135.
    void addDialog(engine::Node* dialog, int kind);
    // Whether a popup was added.
    bool ShowfriendRequest(const std::string& head, const std::string& name, const std::string& userCode);
    bool ShowGetFreeSpin(const std::string& head, const std::string& name);
    void ShowGftShop(const rapidjson::Value& player);
    void ShowAttention();
    void SelfClickCallback(engine::Ref* sender);
    // The own panel at kSelfDetailZ; a true object (the prompt step) continues
    // the queue when the panel closes, false leaves the queue alone.
    static constexpr int kSelfDetailZ = 7;
    static constexpr int kPromptZ = 6;  // the "PromptedToChange" dialog
    void MSG_ShowSelfDetail(engine::Ref* object);
    void MSG_setMoney(engine::Ref* object);
    void MSG_setName(engine::Ref* object);
    void MSG_setShip(engine::Ref* object);
    void MSG_SETHEAD(engine::Ref* object);
    void MSG_setExperience(engine::Ref* object);
    void MSG_ShowLaisee(engine::Ref* object);
    static constexpr int kLaiseeSendZ = 8;
    SlotUserPel* getOwnSeat() const { return ownSeat_; }
    Customs_Wall* getWall() const { return otherSeats_; }
    int getTableCode() const { return tableCode_; }
    int getSeatCount() const { return seatCount_; }

    // The level-up and card-panel popups (SlotCards.cpp), named so that they go with the table.
    static constexpr int kCardPopupZ = 7;
    static constexpr const char* kLevelUpName = "LeveUp";
    static constexpr const char* kCollectName = "single_collect";
    static constexpr const char* kUnlockName = "singleUnLock";
    cs_select_panel* getCardPanel() const { return cardPanel_; }

    // Win and feature effects of the queue steps (SlotEffects.cpp).
    static constexpr int kBreakZ = 7;
    static constexpr const char* kBreakName = "ZQBreakSingle";
    // The effect steps that ran since the spin started, in order.
    const std::vector<std::string>& getEffectsRun() const { return effectsRun_; }

    SlotMachine* getMachine() const { return machine_; }
    const SpinState& getSpin() const { return spin_; }
    const PresentationQueue& getQueue() const { return queue_; }
    bool isFreeMode() const { return freeMode_; }
    bool isAutoSpin() const { return autoSpin_; }
    bool isSpinButtonEnabled() const { return spinButtonEnabled_; }

protected:
    ~Slot() override;

private:
    void leaveRegistries();
    void refuseRoom();
    void showLinePreview();
    void makeLineLayer();
    // World points the chips fly to and fall at.
    engine::Vec2 balancePoint() const;
    engine::Vec2 chipPilePoint() const;
    void updateBetLabels();
    void setLabelNub(engine::Node* label, int value, int mode);
    void onRejoinAnswer(rapidjson::Document& document);
    void pressScale(engine::Node* button, float scale, float seconds);
    void onSpinAnswer(const std::string& type, rapidjson::Document& document);
    void applyEffects(const SpinState::Effects& fx);
    void runStep(const std::string& step);
    void continueQueue();
    // Starts the effect of an effect step, which then ends the step itself;
    // false for the steps that have none (they continue at once).
    bool runEffect(const std::string& step);
    void showPropOffer();
    void showAttention();
    void showLimitedPackage();
    void showFeedback();
    // The mega-win announcement goes with the table, before another can exist.
    void dropBreak();
    // The free-spin labels of the last step.
    void showFreeLabels(bool freeSpinsLeft);
    void typeFinish();
    void showFreeSpinTotal();
    // The share offer at the end of a free-spin run; false when it could not show.
    bool offerShare();
    void showCardLevTip();
    void showPromptToChange();
    void showFailureDialog();
    void SetExperience();
    std::string theme() const;
    // SlotProps.cpp
    void loadJackpotLabel();
    void loadPropIcon();
    int jackpotFactor() const;
    void showPropsJackpot();
    void loadMapButton();
    void MapTouchEvent(engine::Ref* sender, engine::Widget::TouchEventType type);
    void showMap(int opened, const engine::Vec2& anchor);
    void showPuzzle();
    // SlotMenu.cpp
    void loadMenu();
    void loadChat();
    void addMenuObservers();
    void showActivity(bool win, const std::vector<int>& values);
    // SlotEffects.cpp: the lights (after the blood tooth in "vampire") and the own seat's free effect.
    void awardFreeSpins();
    // SlotTheme.cpp
    engine::Node* wildLayer(bool make);
    void wildsOn();
    void placeWild(std::vector<int> positions, size_t index);
    void wildsOff();
    void loadLantern();
    void toggleLanternRule();
    void lanternFly();
    void blueFire(int tag);
    void startLights();
    void addSeatObservers();
    void setupSeats();
    void releaseSeats();
    void showCardLevRew();
    // SlotCards.cpp: the level-up and card-panel steps
    void loadCardPanel();
    void dropCardPanel();
    void dropQueuePopups();
    void feedCardPanel();
    void cardPanelContext(PresentationQueue::Context& context) const;
    bool runCardStep(const std::string& step);

    // False once the table has left the stage or is being destroyed: a popup's
    // close callback runs from the popup's destructor, which may come from the
    // table's own, while another table already plays.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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

    // Collaborators; the seams stay null until their classes exist.
    ZQAnimation* winCounter_ = nullptr;  // child at kWinCounterZ
    DrawLines* drawLines_ = nullptr;     // child of "Image_slot_bg", after the entry move
    size_t lineIndex_ = 0;               // the win line shown next
    SlotMachine* machine_ = nullptr;
    SlotUserPel* ownSeat_ = nullptr;
    Customs_Wall* otherSeats_ = nullptr;
    PropIcon* propIcon_ = nullptr;           // child of "pel_self" at kPropIconZ
    engine::Node* jackpotLabel_ = nullptr;   // "lbl_jackpot", else "fnt_jackpot"
    JackpotRoll jackpotRoll_;
    engine::Node* lanternLabel_ = nullptr;   // "dragon" Multi levels only
    engine::LoadingBar* lanternBar_ = nullptr;
    engine::Node* lanternFish_ = nullptr;
    engine::Node* lanternRule_ = nullptr;
    bool freeEffectOn_ = false;
    cs_select_panel* cardPanel_ = nullptr;
    engine::Node* mapButton_ = nullptr;      // "cardmap_open" of "LevelEgypt/cardmap_open.csb"
    // The experience pair the own seat last showed.
    std::string experienceShown_, experienceFullShown_;

    bool spinButtonEnabled_ = true;
    bool stopButtonEnabled_ = true;
    bool autoSpin_ = false;
    float holdTime_ = 0;
    bool freeMode_ = false;
    std::string freeCountShown_ = "0";
    bool guessAllowed_ = false;
    int highLevel_ = 0;
    std::string seatData_;
    int jackpotPool_ = 0;
    bool propVisible_ = false;
    int columnCentres_[5] = {0, 0, 0, 0, 0};
    SpinState spin_;
    PresentationQueue queue_;
    rapidjson::Document storedReply_;
    RoomState room_;
    bool bound_ = false;
    bool leaving_ = false;
    std::vector<std::string> effectsRun_;
};
