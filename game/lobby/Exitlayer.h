#pragma once
#include <vector>

#include "game/lobby/ExitRules.h"
#include "game/lobby/LobbyScreens.h"
#include "game/ui/ZQLayer.h"

// The lobby's exit dialog, shown by the back key while sign-in rewards wait:
// the rewards with a main picture, the lobby wheel's countdown or spin button,
// the offline chips' collect button, and leave or stay. It holds the back key
// (same as "btn_back") and takes every touch while up.
class Exitlayer : public ZQLayer {
public:
    static constexpr const char* kLayout = "ExitLayer/ExitLayer.csb";
    static constexpr const char* kFrames = "ExitLayer/ExitLayer.plist";
    static constexpr int kFontSize = 33;

    // Null when the layout or the layer init fails.
    static Exitlayer* create(int wheelCountdown, int offlineChips, const std::vector<SignInRewardRow>& rows);

    void onOk(engine::Ref* sender);
    void onNo(engine::Ref* sender);
    void ClickFreeTurn(engine::Ref* sender);
    void ClickOffline(engine::Ref* sender);
    void timeupdate(float dt);
    void OnReturnCallback() override;

    int getCountdown() const { return countdown_; }
    engine::Node* getLayout() const { return layout_; }
    // The main picture on "shadow_2", or null when none could be made.
    engine::Node* getPicture() const { return picture_; }
    const ExitRules::Picture& getChoice() const { return choice_; }

protected:
    ~Exitlayer() override = default;

private:
    bool init(int wheelCountdown, int offlineChips, const std::vector<SignInRewardRow>& rows);
    engine::Node* makePicture();
    void addRows(const std::vector<SignInRewardRow>& rows);
    void sizePanel();
    void showWheel(const ExitRules::Wheel& wheel);
    void showOffline(int chips);
    void remove();

    int countdown_ = -1;
    engine::Node* layout_ = nullptr;   // a child
    engine::Node* picture_ = nullptr;  // a child of "shadow_2"
    ExitRules::Picture choice_;
};
