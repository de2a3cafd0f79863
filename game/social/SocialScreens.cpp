/*
 * Turns a Screen value into a ready node. create() first asks the override table filled by
 * setFactory() and only then the built-in cases, so a replaced screen never reaches its real
 * class. Both the table and the set of already logged screens live for the whole process and are
 * emptied by the reset hook. Callers must expect null.
 */
#include "game/social/SocialScreens.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/economy/Moneyless.h"
#include "game/framework/net/ReplyRead.h"
#include "game/social/PetName.h"
#include "game/social/SelectHead.h"
#include "game/social/chip_shop.h"

namespace {

// Held in a function so that the set is built on first use, whatever order the static objects
// start in; overrides() does the same.
std::set<SocialScreens::Screen>& reported() {
    static std::set<SocialScreens::Screen> screens;
    return screens;
}

std::map<SocialScreens::Screen, SocialScreens::Factory>& overrides() {
    static std::map<SocialScreens::Screen, SocialScreens::Factory> table;
    return table;
}

engine::ResetHook resetHook(100, [](const engine::EnginePaths&) {
    reported().clear();
    overrides().clear();
});

} // namespace

const char* SocialScreens::className(Screen screen) {
    switch (screen) {
    case Screen::chip_shop: return "chip_shop";
    case Screen::PetName: return "PetName";
    case Screen::SelectHead: return "SelectHead";
    case Screen::Moneyless: return "Moneyless";
    }
    return "?";
}

engine::Node* SocialScreens::create(Screen screen) { return create(screen, Args{}); }

engine::Node* SocialScreens::create(Screen screen, const Args& args) {
    auto it = overrides().find(screen);
    if (it != overrides().end()) return it->second(args);
    // Each class fills its case here when it is built.
    switch (screen) {
    case Screen::PetName: return ::PetName::create(args.flag);
    case Screen::SelectHead: return ::SelectHead::create();
    case Screen::chip_shop: {
        rapidjson::Document record;
        // Text that does not parse to an object gives null before a shop is created, and nothing
        // is logged.
        if (!ReplyRead::parse(record, args.json) || !record.IsObject()) return nullptr;
        chip_shop* shop = chip_shop::create();
        if (!shop) return nullptr;
        shop->setRoomCode(args.roomCode);
        if (args.refreshChips) shop->addRefreshChips(args.refreshChips);
        // `record` is destroyed when this case returns, so the shop has to take what it needs
        // during the call.
        shop->setjsonData(record);
        return shop;
    }
    case Screen::Moneyless: {
        ::Moneyless* offer = ::Moneyless::create(args.number);
        if (offer) offer->setType(args.flag);
        return offer;
    }
    default: break;
    }
    // insert() reports true only for a screen not yet in the set, which limits the log to one line
    // per screen until the next reset.
    if (reported().insert(screen).second) engine::log("not built yet: %s", className(screen));
    return nullptr;
}

void SocialScreens::setFactory(Screen screen, Factory factory) {
    if (factory) overrides()[screen] = std::move(factory);
    else overrides().erase(screen);
}
