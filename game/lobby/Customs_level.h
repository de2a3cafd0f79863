#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/widgets/Widget.h"
#include "game/lobby/LobbyRules.h"
#include "game/ui/AlertDelegate.h"
#include "game/ui/ZQShowLayer.h"

class CustomsScene;
namespace engine {
class ScrollView;
class Sprite;
}

// The rooms tab: fourteen room tiles in a two-row scrolling grid with the
// tournaments, scratch-card and adventure tiles, locks, VIP sweeps, jackpot
// badges, the settings menu and the sign-in, mail and offline-chips buttons.
// A room tap with enough chips enters the level loader.
class Customs_level : public ZQShowLayer, private AlertDelegate {
public:
    static constexpr int kTagMailBadge = 10, kTagBusy = 14, kTagFade = 100, kTagSwap = 103;
    static constexpr int kBadgeHop = 1, kTipAction = 1;
    static constexpr int kRoomTiles = 14;

    // True while the single-player map replaces the room grid; only the
    // lobby's back key clears it.
    static bool isInsingle;
    // The level of the last room this run entered through the loader, 0 for none.
    static int lastEnteredLevel();
    // What the panel decided on the last released room tap; `serial` counts taps.
    struct RoomDecision {
        enum class Kind { None, Entered, Locked, TooFewChips };
        Kind kind = Kind::None;
        int level = 0;
        int need = 0, had = 0;  // TooFewChips: the room's "needMoney" and the balance
        unsigned serial = 0;
    };
    static const RoomDecision& lastRoomDecision();

    static Customs_level* create(CustomsScene* lobby);
    virtual bool init(CustomsScene* lobby);

    void setlevelExplain();
    void setActData(const std::unordered_map<int, LobbyRules::Jackpot>& jackpots);
    void SeqLevel();
    void addJackpot(engine::Node* tile, bool open, int amount);
    void mailRemind(bool on);
    void OfflineRemind(bool on);
    void toSingle();
    void toMail();
    void SubToTotal();
    engine::Vec2 GetFeedBackP() const;
    void click_Toslot(engine::Ref* tile);

    // State for the lobby and tests.
    engine::Node* getRoomLayout() const { return roomLayout_; }
    engine::ScrollView* getScrollView() const { return scroll_; }
    engine::Sprite* getMailBadge() const { return mailBadge_; }
    engine::Sprite* getOfflineBadge() const { return offlineBadge_; }
    const std::string& getTileOrder() const { return tileOrder_; }
    // Tile names of the last layout, in order.
    const std::vector<std::string>& getTileNames() const { return tileNames_; }
    bool isFading() const { return fading_; }
    bool isSwapShown() const { return swapShown_; }
    int getLayoutRuns() const { return layoutRuns_; }
    engine::Node* getMenu() const;

    Customs_level() = default;

protected:
    ~Customs_level() override;
    void onEnter() override;
    void onExit() override;
    void _Load() override {}

private:
    using ZQShowLayer::init;

    engine::Node* tile(int index) const;
    void bindButtons();
    engine::Sprite* addBadge(engine::Widget* button);
    void hop(engine::Sprite* badge, bool on);
    void buildAdventureSweep();
    void buildVipSweep(engine::Node* vip);
    void bindRoom(engine::Widget* tile);
    void onRoomTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onFeatureTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onLockTap(engine::Ref* sender);
    void onSettingTouch(engine::Ref* sender, engine::Widget::TouchEventType type);
    void onMenuItem(engine::Ref* sender);
    void feedbackChoice();
    // Fades the overlay in, runs the switch, fades it out; refused while a
    // fade runs or the map or mail list shows.
    bool fadeTo(void (Customs_level::*change)());
    void fadeBack();
    void showMail();
    void backToGrid();
    void unlockLevel(engine::Ref* object);
    void startHopLoop();
    void observe();
    void onOK(engine::Ref* sender) override;

    bool mailFlag_ = false;
    engine::Widget* signInButton_ = nullptr;
    engine::Widget* settingButton_ = nullptr;
    engine::Widget* mailButton_ = nullptr;
    engine::Sprite* mailBadge_ = nullptr;     // children of their buttons
    engine::Sprite* offlineBadge_ = nullptr;
    engine::Node* roomLayout_ = nullptr;      // a child
    engine::ScrollView* scroll_ = nullptr;
    CustomsScene* lobby_ = nullptr;           // not owned: the lobby holds this panel
    std::string tileOrder_;
    std::vector<std::string> tileNames_;
    bool fading_ = false;
    bool swapShown_ = false;
    bool observing_ = false;
    int layoutRuns_ = 0;
};
