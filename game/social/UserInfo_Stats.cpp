/*
 * Loads the statistics page for the player panel and writes four texts into it. init() must have
 * succeeded before setSlotData() is called, which takes display-ready strings and does no
 * formatting or parsing of its own.
 */
#include "game/social/UserInfo_Stats.h"

#include "engine/widgets/Widget.h"
#include "game/social/SocialNodes.h"
#include "game/social/UserInfo_Main.h"

UserInfo_Stats* UserInfo_Stats::create(UserInfo_Main* main) { return engine::createAutoreleased<UserInfo_Stats>(main); }

bool UserInfo_Stats::init(UserInfo_Main* main) {
    layout_ = loadPage(main, kLayout);
    // Without its layout the page is refused, while a layout that lacks "btn_view" still gives a
    // usable page with no way to the collection.
    if (!layout_) return false;
    if (engine::Widget* view = SocialNodes::pressable(layout_, "btn_view"))
        view->addClickEventListener([this](engine::Ref* s) { showPokedex(s); });
    return true;
}

void UserInfo_Stats::setSlotData(const std::string& totalSpins, const std::string& spinsWon,
                                 const std::string& totalWinnings, const std::string& biggestWin) {
    SocialNodes::setText(layout_, "txt_total_spins", totalSpins);
    SocialNodes::setText(layout_, "txt_spins_won", spinsWon);
    SocialNodes::setText(layout_, "txt_total_winnings", totalWinnings);
    SocialNodes::setText(layout_, "txt_biggest_win", biggestWin);
}

// One step later: this page is removed by the switch.
void UserInfo_Stats::showPokedex(engine::Ref*) { main_->swithToD(Pokedex); }
