#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
}

// One reward row of the sign-in calendar, as the exit dialog lists them.
struct SignInRewardRow {
    int type = 0;
    std::string number;
    std::string other;
};

// The screens the lobby and its room panel open, in one place. A screen whose
// class is not built yet gives null here and logs "not built yet: <class>"
// once per run; the caller then adds nothing and runs every other step of its
// own. Filling a factory in is the only change its class needs on this side.
class LobbyScreens {
public:
    enum class Screen {
        RankingList,
        FriendsLayer,
        Shop,
        UserInfo_Main,
        PetName,
        Advertising,
        SignIn,
        feedbackdialog,
        Offline_Chips,
        DailyTaskLayer,
        feedbackLayer,
        feedbackIndex,
        feedbackBook,
        Fruit,
        Exitlayer,
        ZQAnimation,
        ZQNotice,
        level_faces,
        smallSlot,
        singleLevel,
        Mailinfo,
        activityRank,
        ScratchLayer,
        ZQSetting,
        InvitFriends_dialog,  // a table invitation from the poll: text = the inviter's code, name, head
    };

    // What the factories take; each uses the fields its class needs.
    struct Args {
        bool flag = false;          // FriendsLayer(b), Shop VIP page, PetName, Fruit(b), ZQSetting
        int number = 0;             // UserInfo_Main kind, ZQNotice, level_faces
        std::string text;           // UserInfo_Main user code, InvitFriends_dialog inviter code
        std::string name;           // InvitFriends_dialog
        std::string head;           // InvitFriends_dialog
        int countdown = -1;         // Exitlayer: wheel countdown
        int offlineChips = 0;       // Exitlayer
        std::vector<SignInRewardRow> rows;  // Exitlayer
    };
    using Factory = std::function<engine::Node*(const Args&)>;

    static const char* className(Screen screen);
    // The new screen, or null (logged once) while its class is not built.
    static engine::Node* create(Screen screen);
    static engine::Node* create(Screen screen, const Args& args);

    // Tests put a test-only node in a seam; an empty factory restores the default.
    static void setFactory(Screen screen, Factory factory);
    // Logs "not built yet: <name>" the first time in this run; for lobby
    // members whose bodies later work fills.
    static void notBuiltYet(const std::string& name);
};
