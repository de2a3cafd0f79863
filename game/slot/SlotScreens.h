#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// The popups the slot table and its seats open, in one place. A popup whose
// class is not built yet gives null here and logs "not built yet: <class>"
// once per run; the caller then adds nothing and runs every other step of its
// own. Filling a factory in is the only change its class needs on this side.
class SlotScreens {
public:
    enum class Screen {
        UserInfo_Main,        // player panel (a ZQShowLayer): text = user code, number = page kind, room = table code
        chip_shop,            // gift shop: room = table code, json = the player's record
        friendRequest,        // texts: head code, name, requester's code
        InvitFriends_dialog,  // texts: name, user code, head code, "0"; number = seconds before it goes
        LaiseeGet,            // texts: sender, gift code, level, bet, lines
        LaiseeSend,           // the "Laiseewin" step; texts: level, bet, lines
        getFreeSpin,          // texts: head code, name
        act_bannerTips,       // texts: name, head code, level name; number = win
        DailyTaskTips,        // number 0 progress (texts: task name; numbers), 1 reward
        DailyTaskLayer,
        leftRank,             // the tournament sidebar; host = the table
        // The bonus games "N_TOFURIT" opens at the table; texts: bet, lines.
        Fruit,
        JugGame,            // "egypt"
        BonusGame,          // "Pirates"
        Bonus_select_hero,  // "GWTW"
        LanternGame,        // "dragon", from the "fruit" step; texts: spins, bet
        // The table's menu and the screens its notifications open.
        InviteFriends,      // the invitation panel
        ChatPanel,          // the table chat, width x height; it loads its list into `host`
                            // (z 7, at (0, 1280), anchor top-left: ChatPanel::onLoadListNeed)
        Menu_layer,         // the level's own menu
        ZQSetting,          // number = 0
        csGameHelp,         // numbers: level, level type
        cardMap,            // the treasure map; numbers: level, pieces, opened by a win (1) or the
                            // button (0), full (1/0), money
        Act_Winner,         // numbers: place, prize, bonus prize (-1: none), prize record id
        Act_Winner_Lose,    // numbers: place, amount
        Level_vip_act,      // the points activity's panel; host = the table
    };

    struct Args {
        std::string text;
        int number = 0;
        std::string room;
        std::string json;
        std::vector<std::string> texts;
        std::vector<int> numbers;
        std::function<void()> callback;  // DailyTaskTips: opens the task list
        engine::Node* host = nullptr;    // ChatPanel: the table
        float width = 0, height = 0;     // ChatPanel, cardMap: the size to take
    };
    using Factory = std::function<engine::Node*(const Args&)>;

    static const char* className(Screen screen);
    // The new popup, or null (logged once) while its class is not built.
    static engine::Node* create(Screen screen);
    static engine::Node* create(Screen screen, const Args& args);
    // Tests put a test-only node in a seam; an empty factory restores the default.
    static void setFactory(Screen screen, Factory factory);
};
