#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/lobby/LobbyScreens.h"

// The exit dialog's choices, without a scene.
namespace ExitRules {

constexpr const char* kGolds = "ExitLayer/ExitLayer_Golds.png";
constexpr const char* kScratch = "btn_scratch.png";

// The main picture over the reward rows: kind -1 (none chosen), 0 to 3 a
// sprite frame `name`, 4 the prop picture of type `prop`.
struct Picture {
    int kind = -1;
    std::string name = kGolds;
    int prop = 0;
};
// `levelPath` gives a level's picture frame ("" when it has none).
Picture choosePicture(const std::vector<SignInRewardRow>& rows, const std::function<std::string(int)>& levelPath);

// The wheel panel: the countdown text and what shows.
struct Wheel {
    std::string value;
    bool valueVisible = false;
    bool finishVisible = false;
    bool buttonVisible = false;
};
// When the dialog opens: -1 (no wheel) hides all three.
Wheel wheelAtOpen(int countdown);
// After each second's step: 0 or less shows the spin button.
Wheel wheelAfterTick(int countdown);
inline int tick(int countdown) { return countdown > 0 ? countdown - 1 : countdown; }

// The offline chips panel: the value text with no button for 0, else the button.
struct Offline {
    std::string text;
    bool valueVisible = false;
    bool buttonVisible = false;
};
Offline offline(int chips);

// The reward panel's height and the background's growth, from the panel's
// height, the picture's and the list's excess of inner over outer height.
struct Sizing {
    float panelHeight = 0;
    float grow = 0;
};
Sizing size(float panelHeight, float pictureHeight, float excess);

} // namespace ExitRules
