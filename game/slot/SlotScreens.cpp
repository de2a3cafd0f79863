/*
 * Turns a screen value plus a bag of loose arguments into a popup node, so that a caller need not
 * know the popup's class. A request first looks in a table of replacement factories and then goes
 * through one switch, where each case picks the arguments its class wants and fills in defaults
 * for those left out. The node comes back without a parent: the caller adds it, and must cope with
 * null. Two static tables hold the replacements and the names already logged, and an engine reset
 * empties both.
 */
#include "game/slot/SlotScreens.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/economy/Menu_layer.h"
#include "game/economy/ZQSetting.h"
#include "game/economy/DailyTaskLayer.h"
#include "game/economy/DailyTaskTips.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/Level_vip_act.h"
#include "game/lobby/leftRank.h"
#include "game/slot/Slot.h"
#include "game/lobby/Act_Winner.h"
#include "game/lobby/act_bannerTips.h"
#include "game/slot/bonus/BonusGame.h"
#include "game/slot/bonus/Bonus_select_hero.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/JugGame.h"
#include "game/social/UserInfo_Main.h"
#include "game/slot/bonus/LanternGame.h"
#include "game/slot/cardMap.h"
#include "game/slot/csGameHelp.h"
#include "game/slot/getFreeSpin.h"
#include "game/slot/bonus/LanternGame.h"
#include "game/social/ChatPanel.h"
#include "game/social/InvitFriends_dialog.h"
#include "game/social/InviteFriends.h"
#include "game/social/LaiseeGet.h"
#include "game/social/LaiseeSend.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/chip_shop.h"
#include "game/social/friendRequest.h"

namespace {

// The i-th text, empty when absent.
std::string text(const SlotScreens::Args& args, size_t i) { return i < args.texts.size() ? args.texts[i] : ""; }

// A function-local static is built on first use, so this set does not depend on the order in which
// globals are initialised.
std::set<std::string>& reported() {
    static std::set<std::string> names;
    return names;
}

std::map<SlotScreens::Screen, SlotScreens::Factory>& overrides() {
    static std::map<SlotScreens::Screen, SlotScreens::Factory> table;
    return table;
}

// The tables are static and outlive an engine reset; clearing them lets a new run log each name
// again and drops factories the previous run left behind.
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) {
    reported().clear();
    overrides().clear();
});

} // namespace

// Returns string literals, so the pointer stays valid for the whole program. With no default in
// the switch, a compiler can warn about an enumerator left out; a value outside the list gives
// "?".
const char* SlotScreens::className(Screen screen) {
    switch (screen) {
    case Screen::UserInfo_Main: return "UserInfo_Main";
    case Screen::chip_shop: return "chip_shop";
    case Screen::friendRequest: return "friendRequest";
    case Screen::InvitFriends_dialog: return "InvitFriends_dialog";
    case Screen::LaiseeGet: return "LaiseeGet";
    case Screen::LaiseeSend: return "LaiseeSend";
    case Screen::InviteFriends: return "InviteFriends";
    case Screen::ChatPanel: return "ChatPanel";
    case Screen::getFreeSpin: return "getFreeSpin";
    case Screen::act_bannerTips: return "act_bannerTips";
    case Screen::DailyTaskTips: return "DailyTaskTips";
    case Screen::DailyTaskLayer: return "DailyTaskLayer";
    case Screen::leftRank: return "leftRank";
    case Screen::Fruit: return "Fruit";
    case Screen::JugGame: return "JugGame";
    case Screen::BonusGame: return "BonusGame";
    case Screen::Bonus_select_hero: return "Bonus_select_hero";
    case Screen::LanternGame: return "LanternGame";
    case Screen::Menu_layer: return "Menu_layer";
    case Screen::ZQSetting: return "ZQSetting";
    case Screen::csGameHelp: return "csGameHelp";
    case Screen::cardMap: return "cardMap";
    case Screen::Act_Winner: return "Act_Winner";
    case Screen::Act_Winner_Lose: return "Act_Winner_Lose";
    case Screen::Level_vip_act: return "Level_vip_act";
    }
    return "?";
}

engine::Node* SlotScreens::create(Screen screen) { return create(screen, Args{}); }

// Lists are read by index with a bounds check, so a short one yields empty texts and zeros instead
// of a read past its end.
engine::Node* SlotScreens::create(Screen screen, const Args& args) {
    auto it = overrides().find(screen);
    // A replacement wins outright: its result goes back as it is, even null, and the switch is not
    // tried.
    if (it != overrides().end()) return it->second(args);
    // Each class fills its case here when it is built.
    switch (screen) {
    case Screen::Fruit: {
        const std::string bet = args.texts.size() > 0 ? args.texts[0] : "";
        const std::string lines = args.texts.size() > 1 ? args.texts[1] : "";
        return Fruit::create(false, bet, lines, false);
    }
    case Screen::UserInfo_Main: {
        ::UserInfo_Main* panel = ::UserInfo_Main::create(args.text, args.number);
        if (panel) panel->setRoomCode(args.room);
        return panel;
    }
    case Screen::LanternGame:  // texts: spins, bet
        return LanternGame::create(args.texts.size() > 0 ? args.texts[0] : "", args.texts.size() > 1 ? args.texts[1] : "");
    case Screen::Menu_layer: {
        // Built by hand: new gives one reference, which a failed init drops at once and
        // autorelease otherwise leaves to the pool, so the caller must add the menu before the
        // pool drains.
        auto* menu = new ::Menu_layer();
        if (!menu->init()) {
            menu->release();
            return nullptr;
        }
        menu->autorelease();
        return menu;
    }
    case Screen::ZQSetting: return ::ZQSetting::create(false);
    case Screen::DailyTaskTips: {
        // The callback is copied because the tap comes after args is gone; an empty one makes the
        // tap do nothing.
        std::function<void()> open = args.callback;
        auto onTap = [open](engine::Ref*) {
            if (open) open();
        };
        auto n = [&args](size_t i) { return i < args.numbers.size() ? args.numbers[i] : 0; };
        // Number 1 picks the reward form, which reads three numbers; any other value picks the
        // progress form with the task name and seven numbers, the last read as a flag.
        if (args.number == 1) return ::DailyTaskTips::createReward(n(0), n(1), n(2), onTap);
        return ::DailyTaskTips::create(args.texts.empty() ? "" : args.texts[0], n(0), n(1), n(2), n(3), n(4), n(5),
                                       n(6) != 0, onTap);
    }
    case Screen::DailyTaskLayer: return ::DailyTaskLayer::create();
    case Screen::Act_Winner: {  // numbers: place, prize, bonus prize (-1: none), prize record
        auto n = [&args](size_t i, int fallback) { return i < args.numbers.size() ? args.numbers[i] : fallback; };
        // A missing bonus prize becomes -1 and not 0, because -1 stands for none: numbers {2, 500}
        // call create(2, 500, -1, 0).
        return ::Act_Winner::create(n(0, 0), n(1, 0), n(2, -1), n(3, 0));
    }
    case Screen::Act_Winner_Lose: {  // numbers: place, amount
        auto n = [&args](size_t i) { return i < args.numbers.size() ? args.numbers[i] : 0; };
        return ::Act_Winner_Lose::create(n(0), n(1));
    }
    case Screen::act_bannerTips:  // texts: name, head code, level name; number = win
        return ::act_bannerTips::create(text(args, 0), text(args, 1), args.number, text(args, 2));
    case Screen::getFreeSpin:  // texts: head code, name
        return ::getFreeSpin::create(args.texts.size() > 0 ? args.texts[0] : "", args.texts.size() > 1 ? args.texts[1] : "");
    case Screen::BonusGame:
        return BonusGame::create(args.texts.size() > 0 ? args.texts[0] : "", args.texts.size() > 1 ? args.texts[1] : "");
    case Screen::JugGame:
        return JugGame::create(args.texts.size() > 0 ? args.texts[0] : "", args.texts.size() > 1 ? args.texts[1] : "");
    case Screen::Bonus_select_hero: return Bonus_select_hero::create();
    case Screen::cardMap: {
        auto n = [&args](size_t i) { return i < args.numbers.size() ? args.numbers[i] : 0; };
        return ::cardMap::create(n(0), n(1), n(2) != 0, n(3) != 0, n(4));
    }
    case Screen::csGameHelp: {
        const int level = args.numbers.empty() ? 0 : args.numbers[0];
        const int type = args.numbers.size() > 1 ? args.numbers[1] : ZQMData::Multi;
        return ::csGameHelp::create(level, static_cast<ZQMData::LevelType>(type));
    }
    case Screen::chip_shop: {
        rapidjson::Document record;
        // The record travels as text and is parsed again here; bad JSON, or JSON that is not an
        // object, gives null before a shop is made.
        if (!ReplyRead::parse(record, args.json) || !record.IsObject()) return nullptr;
        ::chip_shop* shop = ::chip_shop::create();
        if (!shop) return nullptr;
        shop->setRoomCode(args.room);
        shop->setjsonData(record);
        return shop;
    }
    case Screen::friendRequest: return ::friendRequest::create(text(args, 0), text(args, 1), text(args, 2));
    case Screen::InvitFriends_dialog: {
        ::InvitFriends_dialog* dialog =
            ::InvitFriends_dialog::create(text(args, 0), text(args, 1), text(args, 2), text(args, 3));
        if (dialog && args.number > 0) dialog->delayClose(static_cast<float>(args.number));
        return dialog;
    }
    case Screen::LaiseeGet:
        return ::LaiseeGet::create(text(args, 0), text(args, 1), text(args, 2), text(args, 3), text(args, 4));
    case Screen::LaiseeSend: return ::LaiseeSend::create(text(args, 0), text(args, 1), text(args, 2));
    case Screen::InviteFriends: return engine::createAutoreleased<::InviteFriends>();
    // The cast gives null when host is unset or not a Slot, and create then receives that null.
    case Screen::leftRank: return ::leftRank::create(dynamic_cast<Slot*>(args.host));
    case Screen::Level_vip_act: return ::Level_vip_act::create(dynamic_cast<Slot*>(args.host));
    case Screen::ChatPanel: {
        // Args defaults to a size of 0 x 0, so a caller that forgets the size gets null, with no
        // log line.
        if (args.width <= 0 || args.height <= 0) return nullptr;
        ::ChatPanel* chat = ::ChatPanel::create({args.width, args.height});
        if (chat && args.host) chat->onLoadListNeed(args.host, 7, {0, 1280}, {0, 1});
        return chat;
    }
    default: {
        const std::string name = className(screen);
        // insert reports true only when the name is new, so repeated requests log one line until
        // the reset hook empties the set.
        if (reported().insert(name).second) engine::log("not built yet: %s", name.c_str());
        return nullptr;
    }
    }
}

// A later factory replaces an earlier one. An empty one erases the entry instead of being stored,
// since create calls whatever it finds and calling an empty std::function throws.
void SlotScreens::setFactory(Screen screen, Factory factory) {
    if (factory) overrides()[screen] = std::move(factory);
    else overrides().erase(screen);
}
