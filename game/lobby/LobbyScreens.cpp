/*
 * Turns a screen id into a new node for the lobby to add. create() looks first in the override
 * table, which setFactory() edits, and only then runs its switch, where a class is made either by
 * its own create() or by new passed through built(). A null from a class that failed to build goes
 * back to the caller unchanged. The override table and the set of names already logged are
 * process-wide statics, so a reset hook empties both to start a run afresh.
 */
#include "game/lobby/LobbyScreens.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/economy/Moneyless.h"
#include "game/lobby/activityRank.h"
#include "game/economy/feedback.h"
#include "game/economy/Offline_Chips.h"
#include "game/economy/Shop.h"
#include "game/economy/ZQSetting.h"
#include "game/economy/DailyTaskLayer.h"
#include "game/lobby/Advertising.h"
#include "game/lobby/Exitlayer.h"
#include "game/economy/SignIn.h"
#include "game/lobby/RankingList.h"
#include "game/lobby/singleLevel.h"
#include "game/lobby/level_faces.h"
#include "game/lobby/smallSlot.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/ScratchLayer.h"
#include "game/social/FriendsLayer.h"
#include "game/social/Mailinfo.h"
#include "game/social/PetName.h"
#include "game/social/InvitFriends_dialog.h"
#include "game/social/UserInfo_Main.h"
#include "game/lobby/ZQNotice.h"

namespace {

// Being a static inside a function, the set is built on first use, so code that runs during static
// initialisation can call this without depending on the order of source files.
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

std::map<LobbyScreens::Screen, LobbyScreens::Factory>& overrides() {
    static std::map<LobbyScreens::Screen, LobbyScreens::Factory> table;
    return table;
}

// Screens without create(): init, then autorelease; null when init fails.
template <class T>
T* built(T* screen) {
    // A screen whose init() fails is released here and must not be touched again. One that
    // succeeds is handed to the autorelease pool, so the caller has to add it to a parent or
    // retain it, and must not release it itself.
    if (!screen->init()) {
        screen->release();
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

// Clearing the names lets a screen be logged again after a reset, and clearing the overrides stops
// a factory set in one run from answering in the next.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) {
    reported().clear();
    overrides().clear();
});

} // namespace

const char* LobbyScreens::className(Screen screen) {
    // The switch has no default, so a compiler can warn when a new enumerator lacks its name here.
    switch (screen) {
    case Screen::RankingList: return "RankingList";
    case Screen::FriendsLayer: return "FriendsLayer";
    case Screen::Shop: return "Shop";
    case Screen::UserInfo_Main: return "UserInfo_Main";
    case Screen::PetName: return "PetName";
    case Screen::Advertising: return "Advertising";
    case Screen::SignIn: return "SignIn";
    case Screen::feedbackdialog: return "feedbackdialog";
    case Screen::Offline_Chips: return "Offline_Chips";
    case Screen::DailyTaskLayer: return "DailyTaskLayer";
    case Screen::feedbackLayer: return "feedbackLayer";
    case Screen::feedbackIndex: return "feedbackIndex";
    case Screen::feedbackBook: return "feedbackBook";
    case Screen::Fruit: return "Fruit";
    case Screen::Exitlayer: return "Exitlayer";
    case Screen::ZQAnimation: return "ZQAnimation";
    case Screen::ZQNotice: return "ZQNotice";
    case Screen::level_faces: return "level_faces";
    case Screen::smallSlot: return "smallSlot";
    case Screen::singleLevel: return "singleLevel";
    case Screen::Mailinfo: return "Mailinfo";
    case Screen::activityRank: return "activityRank";
    case Screen::ScratchLayer: return "ScratchLayer";
    case Screen::ZQSetting: return "ZQSetting";
    case Screen::Moneyless: return "Moneyless";
    case Screen::InvitFriends_dialog: return "InvitFriends_dialog";
    }
    return "?";
}

void LobbyScreens::notBuiltYet(const std::string& name) {
    // insert() reports in `second` whether the name was new, so one call both tests and records
    // it: "Shop" passed twice logs once.
    if (reported().insert(name).second) engine::log("not built yet: %s", name.c_str());
}

// Default arguments mean flag false, number 0, countdown -1 and empty texts and rows.
engine::Node* LobbyScreens::create(Screen screen) { return create(screen, Args{}); }

engine::Node* LobbyScreens::create(Screen screen, const Args& args) {
    auto it = overrides().find(screen);
    // An override replaces the whole case, including extra steps such as ShowVIP(), and its result
    // is returned as it is: a null from it is not logged.
    if (it != overrides().end()) return it->second(args);
    // Each class fills its case here when it is built.
    switch (screen) {
    case Screen::Shop: {
        auto* shop = built(new ::Shop());
        // built() may have returned null, and the VIP page is opened only on a shop whose init()
        // has finished.
        if (shop && args.flag) shop->ShowVIP();
        return shop;
    }
    case Screen::Offline_Chips: return built(new ::Offline_Chips());
    case Screen::ZQSetting: return ::ZQSetting::create(true);
    case Screen::Moneyless: return ::Moneyless::create(args.number);
    case Screen::ZQAnimation: return built(new ::ZQAnimation());
    case Screen::UserInfo_Main: return ::UserInfo_Main::create(args.text, args.number);
    // The flag becomes the number the class takes: true gives 1, false gives 0.
    case Screen::FriendsLayer: return ::FriendsLayer::create(args.flag ? 1 : 0);
    case Screen::Fruit: return Fruit::create(true, "", "", args.flag);
    case Screen::Mailinfo: return ::Mailinfo::create();
    case Screen::activityRank: return ::activityRank::create();
    case Screen::PetName: return ::PetName::create(args.flag);
    case Screen::SignIn: return ::SignIn::create();
    case Screen::DailyTaskLayer: return ::DailyTaskLayer::create();
    case Screen::ScratchLayer: return ::ScratchLayer::create(nullptr);
    case Screen::singleLevel: return ::singleLevel::create();
    case Screen::RankingList: return ::RankingList::create();
    case Screen::Advertising: return ::Advertising::create();
    case Screen::Exitlayer: return ::Exitlayer::create(args.countdown, args.offlineChips, args.rows);
    case Screen::ZQNotice: return ::ZQNotice::create(args.number);
    case Screen::feedbackIndex: return ::feedbackIndex::create();
    case Screen::feedbackdialog: return built(new ::feedbackdialog());
    case Screen::feedbackBook: return built(new ::feedbackBook());
    case Screen::feedbackLayer: return built(new ::feedbackLayer());
    case Screen::level_faces: return ::level_faces::create(args.number);
    case Screen::smallSlot: return ::smallSlot::create();
    case Screen::InvitFriends_dialog: {
        ::InvitFriends_dialog* dialog = ::InvitFriends_dialog::create(args.name, args.text, args.head, "0");
        // Runs only on a dialog that was really made; a null one is returned as it is.
        if (dialog) dialog->delayClose(10);
        return dialog;
    }
    // Reached only by a value without a case above. className() gives "?" for one it does not
    // list, so such values share a single log line.
    default:
        notBuiltYet(className(screen));
        return nullptr;
    }
}

void LobbyScreens::setFactory(Screen screen, Factory factory) {
    // An empty std::function tests false and takes the erase branch, which is harmless when no
    // override is set. Setting a screen twice keeps the later factory.
    if (factory) overrides()[screen] = std::move(factory);
    else overrides().erase(screen);
}
