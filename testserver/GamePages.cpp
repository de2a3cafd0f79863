#include "testserver/GamePages.h"

namespace testserver {

GamePages installGamePages(Server& server) {
    GamePages pages;
    pages.accounts = AccountPages::install(server);
    pages.lobby = LobbyPages::install(server);  // after the accounts: it takes over "userender.asp"
    pages.lobby->shareAccounts(pages.accounts);
    pages.logo = LogoPages::install(server);
    pages.room = SlotRoom::install(server);
    pages.spins = SpinHandlers::install(server);
    return pages;
}

} // namespace testserver
