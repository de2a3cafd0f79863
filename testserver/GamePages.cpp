/*
 * Installs the handler groups on one server and links them through callbacks, returning the shared
 * pointers that tests and programs use to reach them. Links between groups hold weak pointers and
 * lock them on each call, so a group that is gone yields a neutral answer instead of being kept
 * alive by another. The order of installation matters: some groups take earlier ones as arguments,
 * and some take over pages that were already registered. The table's groups are added midway, once
 * the room and the spins exist.
 */
#include "testserver/GamePages.h"

#include "testserver/OnlinePages.h"

namespace testserver {

GamePages installGamePages(Server& server) {
    GamePages pages;
    pages.accounts = AccountPages::install(server);
    pages.lobby = LobbyPages::install(server);  // after the accounts: it takes over "userender.asp"
    // Must happen before the first login; otherwise the lobby would number accounts by itself and
    // the account pages would not know them.
    pages.lobby->shareAccounts(pages.accounts);
    pages.logo = LogoPages::install(server);
    OnlinePages::install(server);
    pages.rewards = RewardPages::install(server);
    pages.room = SlotRoom::install(server);
    pages.spins = SpinHandlers::install(server);
    pages.props = PropHandlers::install(server);
    std::weak_ptr<PropHandlers> props = pages.props;
    pages.accounts->setPropGrant([props](const std::string& user, int type) {
        if (auto p = props.lock()) p->grant(user, type);
    });
    pages.spins->setChipsBonus([props](const std::string& user) {
        auto p = props.lock();
        return p && p->inUse(user) == 0;
    });
    // The fallback is -1 and not 0, because the bonus check above treats 0 as a match.
    pages.spins->setPropInUse([props](const std::string& user) {
        auto p = props.lock();
        return p ? p->inUse(user) : -1;
    });
    installTablePages(server, pages);
    pages.bonus = BonusPages::install(server);
    std::weak_ptr<BonusPages> bonus = pages.bonus;
    pages.spins->setBonusAward(
        [bonus](const std::string& user, const std::string& level, long long bet, long long lines, int spins) {
            if (auto b = bonus.lock()) b->award(user, level, bet, lines, spins);
        });
    // The spins call the bonus pages and the bonus pages call the spins. Shared pointers in both
    // callbacks would form a cycle and neither object would be freed.
    std::weak_ptr<SpinHandlers> spins = pages.spins;
    pages.bonus->setFreeSpinGrant([spins](const std::string& user, int n) {
        if (auto s = spins.lock()) s->setFreeSpins(user, n);
    });
    pages.accounts->setLobbySpinGrant([bonus](const std::string& user, int spins) {
        if (auto b = bonus.lock()) b->grantLobbySpins(user, spins);
    });
    pages.economy = EconomyPages::install(server);
    std::weak_ptr<LobbyPages> lobby = pages.lobby;
    pages.economy->setOfflineAmount([lobby] {
        auto l = lobby.lock();
        return l ? l->offlineMoney() : 0;
    });
    // Last: it answers part of "friendInteractive.asp" and hands the rest on.
    pages.panel = PanelPages::install(server, pages.accounts);
    // The social pages were installed before the panel existed and received a null pointer, so the
    // panel is handed over here.
    if (pages.social) pages.social->setPanel(pages.panel);
    pages.mail = MailPages::install(server);
    pages.mapRank = MapRankPages::install(server);
    std::weak_ptr<MapRankPages> mapRank = pages.mapRank;
    // Finishing level 4 calls openLevels with 5, the level after it.
    pages.spins->setLevelDone([mapRank](const std::string& user, int level) {
        if (auto m = mapRank.lock()) m->openLevels(user, level + 1);
    });
    // The activity pointer is filled by installTablePages, so this line has to stay after that
    // call.
    pages.activity->setMail(pages.mail);
    pages.ads = AdPages::install(server);
    pages.feedback = FeedbackPages::install(server);
    pages.freeChips = FreeChipsPages::install(server, pages.economy);
    return pages;
}

namespace {
// The points activity's rooms answer "isOpenFbActivity", and their cascade answers carry the points.
void installFbActivity(Server& server, GamePages& pages) {
    pages.fbActivity = FbActivityHandlers::install(server);
    std::weak_ptr<FbActivityHandlers> fb = pages.fbActivity;
    if (pages.room)
        pages.room->setFbActivity([fb](const std::string& level) {
            auto f = fb.lock();
            return f && f->isOpen(level);
        });
    if (pages.spins)
        pages.spins->setCascadeKeys([fb](const std::string& user, const std::string& level) {
            auto f = fb.lock();
            // An empty list adds no keys to the cascade answer.
            return f ? f->cascadeKeys(user, level) : std::vector<std::pair<std::string, long long>>{};
        });
}
} // namespace

void installTablePages(Server& server, GamePages& pages) {
    std::weak_ptr<SlotRoom> room = pages.room;
    if (pages.spins)
        pages.spins->setSpinObserver([room](const std::string& user, long long balance, int kind, long long win) {
            // The second balance passed on is the fixed starting constant, not a value looked up
            // for the player.
            if (auto r = room.lock()) r->spinDone(user, balance, AccountPages::kStartingSecondBalance, kind, win);
        });
    pages.wall = WallHandlers::install(server, pages.room);
    pages.chances = ChancePages::install(server, pages.room, pages.spins);
    // The panel may still be null here, as it is when installGamePages calls this function.
    pages.social = SocialPages::install(server, pages.accounts, pages.panel, pages.spins);
    pages.social->setRoom(pages.room);
    pages.activity = ActivityPages::install(server);
    std::weak_ptr<ActivityPages> activity = pages.activity;
    // Once the activity pages are gone, every level counts as closed.
    pages.wall->setLimitOpen([activity](const std::string& level) {
        auto a = activity.lock();
        return a && a->isOpen(level);
    });
    if (pages.spins)
        pages.spins->setFollowOffer([activity](const std::string& user) {
            if (auto a = activity.lock()) a->followOffered(user);
        });
    installFbActivity(server, pages);
}

} // namespace testserver
