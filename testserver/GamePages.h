#pragma once
#include <memory>

#include "testserver/AccountPages.h"
#include "testserver/ActivityPages.h"
#include "testserver/BonusPages.h"
#include "testserver/EconomyPages.h"
#include "testserver/FeedbackPages.h"
#include "testserver/FbActivityHandlers.h"
#include "testserver/FreeChipsPages.h"
#include "testserver/ChancePages.h"
#include "testserver/LobbyPages.h"
#include "testserver/LogoPages.h"
#include "testserver/AdPages.h"
#include "testserver/MailPages.h"
#include "testserver/MapRankPages.h"
#include "testserver/PanelPages.h"
#include "testserver/PropHandlers.h"
#include "testserver/RewardPages.h"
#include "testserver/Server.h"
#include "testserver/SlotRoom.h"
#include "testserver/SocialPages.h"
#include "testserver/SpinHandlers.h"
#include "testserver/WallHandlers.h"

namespace testserver {

// Every page and room message the game speaks, with their default behaviour, on
// one server: what the demo and the server binary run.
struct GamePages {
    std::shared_ptr<AccountPages> accounts;
    std::shared_ptr<LobbyPages> lobby;  // its login page answers the lobby's room list
    std::shared_ptr<LogoPages> logo;
    std::shared_ptr<SlotRoom> room;
    std::shared_ptr<SpinHandlers> spins;
    std::shared_ptr<PropHandlers> props;  // a purchase's prop and the chips bonus of spins
    std::shared_ptr<WallHandlers> wall;
    std::shared_ptr<SocialPages> social;
    std::shared_ptr<BonusPages> bonus;    // "roulette.asp", fed by the spins' bonus awards
    std::shared_ptr<PanelPages> panel;    // the player panel and the friends screen
    std::shared_ptr<MailPages> mail;
    std::shared_ptr<MapRankPages> mapRank;  // the adventure map's progress and the rankings
    std::shared_ptr<AdPages> ads;
    std::shared_ptr<EconomyPages> economy;  // the shop's list, the offline chips, the prop switches
    std::shared_ptr<RewardPages> rewards; // the daily sign-in and the daily tasks
    std::shared_ptr<ChancePages> chances; // the double-up, the scratch lottery, shared free spins
    std::shared_ptr<ActivityPages> activity;  // the tournaments: their page and "TTReward"
    std::shared_ptr<FeedbackPages> feedback;  // the rating and feedback popups, the lobby ticker
    std::shared_ptr<FbActivityHandlers> fbActivity;  // the points activity: "CheckFbActivity", its rooms and points
    std::shared_ptr<FreeChipsPages> freeChips;  // the free-chips list, the older sign-in, gift codes
};

// The table's messages and pages on a server that has the room and the spins:
// spins reach the others at the table, the wall's messages and page answer,
// the tournaments' page and result message, and the points activity.
void installTablePages(Server& server, GamePages& pages);

GamePages installGamePages(Server& server);

} // namespace testserver
