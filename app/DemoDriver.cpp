#include "app/DemoDriver.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/economy/Menu_layer.h"
#include "game/economy/SignIn.h"
#include "game/economy/ZQSetting.h"
#include "game/economy/feedback.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQLogo.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/wsController.h"
#include "game/lobby/Advertising.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/slot/Customs_Wall.h"
#include "game/social/Mailinfo.h"
#include "game/social/ChatPanel.h"
#include "game/social/UserInfo_Main.h"
#include "game/social/UserInfo_Profile.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/slot/SlotScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/Fruit_End.h"
#include "game/slot/csGameHelp.h"
#include "game/slot/bonus/ScratchCard.h"
#include "game/slot/bonus/ScratchEffects.h"
#include "game/slot/bonus/ScratchLayer.h"
#include "game/ui/RollLabel.h"
#include "game/ui/ZQShowLayer.h"
#include "game/slot/bonus/LanternGame.h"
#include "game/ui/csDialog.h"
#include "engine/scene/Label.h"

namespace {

GameScene* root() { return GameScene::getInstance(); }

CustomsScene* lobby() {
    if (!root() || root()->getScreenMode() != GameScene::ModeLobby) return nullptr;
    return dynamic_cast<CustomsScene*>(root()->getCurrentScreen());
}

Customs_level* roomPanel() {
    CustomsScene* l = lobby();
    return l ? l->getRoomPanel() : nullptr;
}

Slot* table() {
    if (!root() || root()->getScreenMode() != GameScene::ModeSlot) return nullptr;
    auto* scene = dynamic_cast<SlotScene*>(root()->getCurrentScreen());
    Slot* s = scene ? scene->getSlot() : nullptr;
    return s && s->isRoomBound() ? s : nullptr;
}

int roomCount() {
    Customs_level* panel = roomPanel();
    if (!panel) return 0;
    int n = 0;
    for (const std::string& name : panel->getTileNames())
        if (name.rfind("btn_level", 0) == 0) ++n;
    return n;
}

// The spin has ended: the reels rest and the queue gave the button back.
bool atRest(Slot* s) {
    return s && s->isSpinAllowed() && s->isSpinButtonEnabled() && !s->getSpin().outstanding &&
           s->getQueue().current() == "TypeFinish";
}

// After a winning spin, once its count has ended: the lines in the display and the counter's value.
void printWin(Slot* s, int n) {
    if (s->getSpin().win <= 0) return;
    engine::Label* counter = s->getWinCounter() ? s->getWinCounter()->getChiplbl() : nullptr;
    std::printf("step win n=%d lines=%zu counter=%s\n", n, s->getSpin().winLines.size(),
                counter ? counter->getString().c_str() : "none");
}
// The jackpot label as shown, and the pool it rolls towards.
void printJackpot(Slot* s) {
    auto* label = dynamic_cast<engine::LabelWidget*>(s->getJaskPotText());
    std::printf("step jackpot shown=%s pool=%d\n", label ? label->getString().c_str() : "none",
                s->getJackpotRoll().lastPool());
}

// After a spin whose queue played effects: those steps, in the order they ran.
void printEffects(Slot* s, int n) {
    std::string steps;
    for (const std::string& step : s->getEffectsRun()) steps += (steps.empty() ? "" : ",") + step;
    if (!steps.empty()) std::printf("step effects n=%d %s\n", n, steps.c_str());
}

// Taps the centre of a node as a finger would.
void tapNode(engine::Node* n) {
    if (n) engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(n));
}

// Spin requests sent on the room socket this run.
int spinRequests() { return wsController::getInstance()->sentCount(wsController::ws_gameStart); }
// Every frame a spin sends, its cascade steps included.
int spinFrames() {
    wsController* ws = wsController::getInstance();
    return spinRequests() + ws->sentCount(wsController::ws_gameCalculation) +
           ws->sentCount(wsController::ws_gameCalculationSingle);
}

// The bonus game open on the table, or null; `name` gets its class.
engine::Node* bonusGame(Slot* s, std::string& name) {
    if (!s) return nullptr;
    for (engine::Node* c : s->getChildren()) {
        // A game playing its leave animation has closed.
        auto* popup = dynamic_cast<ZQShowLayer*>(c);
        if (!popup || !popup->isOpen()) continue;
        if (dynamic_cast<Fruit*>(c)) {
            name = "Fruit";
            return c;
        } else if (dynamic_cast<LanternGame*>(c)) {
            name = "LanternGame";
            return c;
        }
    }
    return nullptr;
}

// Every dialog on stage, back to front.
void collectDialogs(engine::Node* n, std::vector<csDialog*>& out) {
    if (!n || !n->isVisible()) return;
    // A popup on its way out takes its dialogs with it.
    if (auto* popup = dynamic_cast<ZQShowLayer*>(n); popup && !popup->isOpen()) return;
    if (auto* d = dynamic_cast<csDialog*>(n); d && d->isRunning()) out.push_back(d);
    for (engine::Node* c : n->getChildren()) collectDialogs(c, out);
}

std::string dialogText(csDialog* d) {
    auto* label = dynamic_cast<engine::LabelWidget*>(d->safeGetChildByName("txt_content"));
    return label ? label->getString() : "";
}

// The sign-in calendar on the lobby, if one shows.
SignIn* calendar() {
    CustomsScene* l = lobby();
    if (!l) return nullptr;
    for (engine::Node* c : l->getChildren())
        if (auto* p = dynamic_cast<SignIn*>(c)) return p;
    return nullptr;
}

// The table chat in the table's notice area, if any.
ChatPanel* tableChat() {
    Slot* s = table();
    engine::Node* notice = s ? SlotFunction::seekNodeByName(s, "pel_notice") : nullptr;
    if (!notice) return nullptr;
    for (engine::Node* c : notice->getChildren())
        if (auto* chat = dynamic_cast<ChatPanel*>(c)) return chat;
    return nullptr;
}

// The lobby queue's rate-us dialog while it is open, if one shows.
feedbackdialog* ratingDialog() {
    CustomsScene* l = lobby();
    if (!l) return nullptr;
    for (engine::Node* c : l->getChildren())
        if (auto* d = dynamic_cast<feedbackdialog*>(c); d && d->isOpen()) return d;
    return nullptr;
}

// The player panel on the lobby, if one shows.
UserInfo_Main* ownPanel() {
    CustomsScene* l = lobby();
    if (!l) return nullptr;
    for (engine::Node* c : l->getChildren())
        if (auto* p = dynamic_cast<UserInfo_Main*>(c)) return p;
    return nullptr;
}

// The mail box on the room panel, if it shows.
Mailinfo* mailBox() {
    Customs_level* panel = roomPanel();
    return panel ? dynamic_cast<Mailinfo*>(panel->getChildByTag(Customs_level::kTagSwap)) : nullptr;
}

// The scratch panel on the lobby, if one shows.
ScratchLayer* scratchPanel() {
    CustomsScene* l = lobby();
    if (!l) return nullptr;
    std::vector<engine::Node*> todo{l};
    while (!todo.empty()) {
        engine::Node* n = todo.back();
        todo.pop_back();
        if (auto* p = dynamic_cast<ScratchLayer*>(n)) return p;
        for (engine::Node* c : n->getChildren()) todo.push_back(c);
    }
    return nullptr;
}

ScratchCard* scratchCard() {
    ScratchLayer* p = scratchPanel();
    if (!p) return nullptr;
    for (engine::Node* c : p->getChildren())
        if (auto* card = dynamic_cast<ScratchCard*>(c)) return card;
    return nullptr;
}

// The card's end: its win effect once counted, or the scratch-finished dialog.
csDialog* scratchFinished(ScratchCard* card) {
    if (!card) return nullptr;
    for (engine::Node* c : card->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(c); d && d->getType() == DialogScratchFinish) return d;
    return nullptr;
}

ScratchEffects* scratchWin(ScratchCard* card) {
    return card ? dynamic_cast<ScratchEffects*>(card->getChildByTag(ScratchCard::kEffectsTag)) : nullptr;
}

// The lobby wheel's end screen, wherever it was added.
Fruit_End* wheelEnd(engine::Node* n) {
    if (auto* end = dynamic_cast<Fruit_End*>(n)) return end;
    for (engine::Node* c : n->getChildren())
        if (Fruit_End* end = wheelEnd(c)) return end;
    return nullptr;
}

UserInfo_Profile* ownProfile() {
    UserInfo_Main* p = ownPanel();
    return p ? dynamic_cast<UserInfo_Profile*>(p->getChildLayerByType(Profile)) : nullptr;
}

// The table's first popup of type T that is still open (not leaving), or null.
template <class T>
T* openOnTable() {
    Slot* s = table();
    if (!s) return nullptr;
    for (engine::Node* c : s->getChildren())
        if (auto* t = dynamic_cast<T*>(c); t && t->isOpen()) return t;
    return nullptr;
}

// The table's pop-out menu, if one shows.
engine::Node* popOutMenu() {
    Slot* s = table();
    return s ? s->getChildByName(Slot::kMenuName) : nullptr;
}

// The effect switch that shows: the level's menu's, else the settings popup's.
engine::Node* effectSwitch() {
    if (ZQSetting* setting = openOnTable<ZQSetting>()) return SlotFunction::seekNodeByName(setting, "cbox_effect");
    if (Menu_layer* menu = openOnTable<Menu_layer>()) return SlotFunction::seekNodeByName(menu, "cbx_Effect");
    return nullptr;
}

// The menu's help entry that shows: the level's menu's button, else the pop-out's item.
engine::Node* helpEntry() {
    if (Menu_layer* menu = openOnTable<Menu_layer>()) return SlotFunction::seekNodeByName(menu, "btn_help");
    return popOutMenu() ? SlotFunction::seekNodeByName(popOutMenu(), "help") : nullptr;
}

} // namespace

DemoDriver::DemoDriver(Options options) : options_(options), pressesLeft_(options.pressOk) {
    add({"update", 30,
         [] { return ZQLogo::_logo && ZQLogo::_logo->getLoginView() && ZQLogo::_logo->isUpdateFinished(); },
         [] {
             std::printf("step update ok\n");
             engine::Node* guest = ZQLogo::_logo->getLoginView()->getChildByTag(ZQLogo::kTagGuest);
             tapNode(guest);
         },
         "no login view"});
    add({"login", 20, [] { return roomCount() > 0; },
         [] {
             std::printf("step login ok userCode=%s\n", ZQMData::getInstance()->userCode.c_str());
             std::printf("step lobby rooms=%d\n", roomCount());
         },
         "no lobby with rooms"});
    addAds();
    addPollAndSignIn();
    addRating();
    addPanel();
    addMail();
    if (options_.scratch) addScratch();
    if (options_.room <= 0) return;
    const int room = options_.room;
    // The tiles fade in after the lobby shows; give them a moment, then scroll
    // the room's tile into view and tap it.
    add({"room", 5, [] { return roomPanel() != nullptr; }, {}, "no room panel", 1.5});
    steps_.back().after = [this, room] {
        Customs_level* panel = roomPanel();
        engine::Node* tile = panel ? engine::Node::findByName(panel, "btn_level" + std::to_string(room - 1)) : nullptr;
        if (!tile) return fail("room", "no tile for room " + std::to_string(room));
        if (engine::ScrollView* scroll = panel->getScrollView()) {
            float x = tile->getPosition().x;
            scroll->jumpToDestination({-(x - 200), 0});
        }
        roomTapSerial_ = Customs_level::lastRoomDecision().serial;
        tapNode(tile);
    };
    add({"room enter", 5,
         [room] {
             return root() && root()->getScreenMode() == GameScene::ModeLevelLoader &&
                    Customs_level::lastEnteredLevel() == room;
         },
         [room] { std::printf("step room enter level=%d\n", room); }, "the room panel took no tap"});
    // What the panel decided on the driver's tap, before the dialog it shows for it.
    // A long cascade keeps asking for its next step, and a bonus game turns and
    // asks for its own: only silence runs the clock out.
    steps_.back().progress = [this] { return spinFrames() + bonusProgress_; };
    steps_.back().refused = [this]() -> std::string {
        using Kind = Customs_level::RoomDecision::Kind;
        const Customs_level::RoomDecision& d = Customs_level::lastRoomDecision();
        if (d.serial == roomTapSerial_) return "";
        if (d.kind == Kind::Locked) return "locked";
        if (d.kind == Kind::TooFewChips)
            return "needs " + std::to_string(d.need) + " chips, has " + std::to_string(d.had);
        return "";
    };
    add({"room join", 30, [] { return table() != nullptr; },
         [] {
             Slot* s = table();
             std::printf("step room join ok level=%d lines=%d chips=%d\n", s->getLevel(), s->getMaxLines(),
                         ZQMData::getInstance()->money);
             printJackpot(s);
         },
         "no table"});
    for (int i = 1; i <= options_.spins; ++i) addSpin(i);
    addChat();
    // Seconds at the table after the spins (the seat lines print meanwhile).
    if (options_.stay > 0) add({"stay", options_.stay + 5, [] { return table() != nullptr; }, {}, "no table", options_.stay});
    addMenu();
    add({"leave", 1, [] { return true; }, [] { engine::InputSimulator::backKey(); }, ""});
    add({"leave", 20, [] { return lobby() != nullptr && roomCount() > 0; },
         [] { std::printf("step leave ok\n"); }, "not back in the lobby"});
}

void DemoDriver::addSpin(int n) {
    // Free spins the table plays by itself end before the next tap.
    add({"spin", 30, [] { return atRest(table()) && table()->getSpin().freeCount <= 0; },
         [this] {
             spinRequestsBefore_ = spinRequests();
             tapNode(SlotFunction::seekNodeByName(table(), "btn_start"));
         },
         "the spin button never came back"});
    // At rest again after a request went out: its answer (every cascade step of
    // it) has been applied. The watchdog's dialog ends a silent server's wait.
    add({"spin", 30,
         [this] {
             watchBonus();
             return spinRequests() > spinRequestsBefore_ && atRest(table());
         },
         [this, n] {
             const int sent = spinRequests() - spinRequestsBefore_;
             if (sent != 1) return fail("spin", "the tap sent " + std::to_string(sent) + " spin requests");
             const SpinState& spin = table()->getSpin();
             const int chips = ZQMData::getInstance()->money;
             if (!spin.resultOk) {
                 std::printf("step spin n=%d result=none chips=%d\n", n, chips);
                 return;
             }
             // The whole win of the spin; free spins it awards are stated, not counted.
             std::string free = spin.freeCount > 0 ? " free=" + std::to_string(spin.freeCount) : "";
             std::printf("step spin n=%d bet=%d win=%d chips=%d%s\n", n, spin.totalBet, spin.winSum, chips,
                         free.c_str());
             printWin(table(), n);
             if (n == options_.spins) printJackpot(table());
             printEffects(table(), n);
         },
         "the spin did not end"});
    // A long cascade keeps asking for its next step, and a bonus game turns and
    // asks for its own: only silence runs the clock out.
    steps_.back().progress = [this] { return spinFrames() + bonusProgress_; };
    steps_.back().refused = [this]() -> std::string {
        return atRest(table()) && spinRequests() == spinRequestsBefore_ ? "the tap sent no spin request" : "";
    };
}

// The start-up ads take every touch while they are up, so they go first: each
// page shown is closed with "btn_close" once it has arrived, and a lobby wheel
// that opens first is left to turn, then left through its end screen.
void DemoDriver::addAds() {
    add({"ads", 15,
         [this] {
             CustomsScene* l = lobby();
             if (!l) return false;
             auto* ads = dynamic_cast<Advertising*>(l->getChildByName("Advertising"));
             if (!ads) return true;
             if (Fruit_End* end = wheelEnd(l)) {
                 if (end->isOpen()) tapNode(SlotFunction::seekNodeByName(end, "btn_lobby"));
                 return false;
             }
             engine::Node* page = ads->getPage();
             if (page && page != adPage_.get() && page->getNumberOfRunningActions() == 0) {
                 adPage_ = page;
                 ++adPages_;
                 tapNode(SlotFunction::seekNodeByName(page, "btn_close"));
             }
             return false;
         },
         [this] { std::printf("step ads ok pages=%d\n", adPages_); }, "the start-up ads did not close",
         0, nullptr, [this] { return adPages_; }});
}

// The lobby's first poll, then, when the login reply queued the calendar,
// today's reward through "Sign_btn" (the calendar takes every touch, so this
// comes before the later lobby steps). Another server need not serve these
// pages: a failed step closes the calendar and the road goes on.
void DemoDriver::addPollAndSignIn() {
    Step poll{"poll", 10, [] { return lobby() && (lobby()->getPollReplies() > 0 || lobby()->getPollFailures() > 0); },
              [] {
                  if (lobby()->getPollReplies() > 0) std::printf("step poll ok\n");
                  else std::printf("step poll skipped: the request failed\n");
              },
              "no answer in 10 s"};
    poll.skip = [](const std::string& reason) { std::printf("step poll skipped: %s\n", reason.c_str()); };
    add(std::move(poll));
    auto closeCalendar = [](const std::string& reason) {
        std::printf("step signin skipped: %s\n", reason.c_str());
        SignIn* popup = calendar();
        if (!popup) return;
        std::vector<csDialog*> dialogs;
        collectDialogs(popup, dialogs);
        for (csDialog* d : dialogs) d->removeFromParent();
        auto* close = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(popup, "Sign_btn_close"));
        if (close && close->isVisible() && close->isEnabled()) tapNode(close);
        else popup->onClose(popup);
    };
    // The calendar has its days, or none was queued.
    Step open{"signin", 10,
              [] {
                  CustomsScene* l = lobby();
                  if (!l) return false;
                  SignIn* popup = calendar();
                  if (popup) return popup->getList() && popup->getList()->getItemCount() > 0;
                  const auto queued = l->getQueueNames();
                  return std::find(queued.begin(), queued.end(), "signin") == queued.end();
              },
              [this] {
                  SignIn* popup = calendar();
                  if (!popup) return;
                  if (popup->isTaken()) {
                      std::printf("step signin skipped: nothing to take\n");
                      return;
                  }
                  signInTaken_ = true;
                  tapNode(SlotFunction::seekNodeByName(popup, "Sign_btn"));
              },
              "the calendar did not come", 0.5};
    open.skip = closeCalendar;
    add(std::move(open));
    Step taken{"signin", 20, [] { return calendar() == nullptr; },
               [this] {
                   if (signInTaken_) std::printf("step signin ok chips=%d\n", ZQMData::getInstance()->money);
               },
               "the calendar did not close"};
    taken.skip = closeCalendar;
    add(std::move(taken));
}

// The rate-us dialog a first login may queue ("isFirst" 1) follows the ads and
// the calendar and takes every touch, so its close button goes once it shows
// (type 4; the dialog closes on the reply, a failure included). With none
// queued (the local server's logins) both steps pass without a line.
void DemoDriver::addRating() {
    add({"rating", 20,
         [] {
             CustomsScene* l = lobby();
             if (!l) return false;
             if (feedbackdialog* d = ratingDialog()) return d->isLoaded();
             const auto queued = l->getQueueNames();
             return std::find(queued.begin(), queued.end(), "rating") == queued.end();
         },
         [this] {
             feedbackdialog* d = ratingDialog();
             if (!d) return;
             ratingTapped_ = true;
             tapNode(SlotFunction::seekNodeByName(d, "btn_close"));
         },
         "the rating dialog did not show"});
    Step closed{"rating", 20, [] { return ratingDialog() == nullptr; }, [] { std::printf("step rating closed\n"); },
                "the rating dialog did not close"};
    closed.omit = [this] { return !ratingTapped_; };
    add(std::move(closed));
}

// One line typed into the table chat and sent with return; the server's echo
// on the bar is the step's end. Another server need not echo "SendChat", so
// the step may be skipped. The line's text is not printed.
void DemoDriver::addChat() {
    static const std::string kLine = "good luck, table";
    add({"chat", 5, [] { return tableChat() && tableChat()->getEditBox(); },
         [this] {
             ChatPanel* chat = tableChat();
             chatLinesBefore_ = chat->getHistory().size();
             chat->getEditBox()->setText(kLine);
             chat->editBoxReturn(chat->getEditBox());
         },
         "the table has no chat"});
    Step echo{"chat", 10,
              [this] {
                  ChatPanel* chat = tableChat();
                  return chat && chat->getHistory().size() > chatLinesBefore_ &&
                         chat->getHistory().back().second == kLine && chat->getBarMessage() &&
                         chat->getBarMessage()->getString() == kLine;
              },
              [] { std::printf("step chat ok\n"); }, "no echo of the line within 10 s"};
    echo.skip = [](const std::string& reason) { std::printf("step chat skipped: %s\n", reason.c_str()); };
    add(std::move(echo));
}

// The own panel from the head frame: its record, then the back key closes it.
// Another server need not serve the panel's pages, so the step may be skipped.
void DemoDriver::addPanel() {
    add({"panel open", 5, [] { return lobby() && SlotFunction::seekNodeByName(lobby(), "img_vipFrame"); },
         [] { tapNode(SlotFunction::seekNodeByName(lobby(), "img_vipFrame")); }, "no head frame in the lobby", 1.0});
    Step panel{"panel", 10, [] { return ownProfile() && ownProfile()->hasRecord(); },
               [] {
                   auto* level = dynamic_cast<engine::LabelWidget*>(
                       SlotFunction::seekNodeByName(ownProfile()->getLayout(), "txt_level"));
                   std::printf("step panel ok level=%s\n", level ? level->getString().c_str() : "");
                   engine::InputSimulator::backKey();
               },
               "the own record did not come"};
    panel.skip = [](const std::string& reason) {
        std::printf("step panel skipped: %s\n", reason.c_str());
        if (ownPanel()) engine::InputSimulator::backKey();
    };
    add(std::move(panel));
    add({"panel close", 5, [] { return ownPanel() == nullptr; }, {}, "the back key left the panel open"});
}

// The mail box from the room panel's mail button: its list, then the lobby tab
// for the grid. Another server need not serve "mailinfo.asp", so the step may
// be skipped, leaving the box the same way or by the failure dialog's OK.
void DemoDriver::addMail() {
    add({"mail open", 5, [] { return roomPanel() && SlotFunction::seekNodeByName(roomPanel(), "btn_Mail"); },
         [] { tapNode(SlotFunction::seekNodeByName(roomPanel(), "btn_Mail")); }, "no mail button", 0.5});
    auto leave = [] {
        std::vector<csDialog*> dialogs;
        collectDialogs(mailBox(), dialogs);
        engine::Node* ok = dialogs.empty() ? nullptr : SlotFunction::seekNodeByName(dialogs.back(), "btn_ok");
        tapNode(ok ? ok : SlotFunction::seekNodeByName(lobby(), "btn_lobby"));
    };
    Step mail{"mail", 10, [] { return mailBox() && mailBox()->hasReply(); },
              [leave] {
                  std::printf("step mail ok mails=%d\n", mailBox()->getMailCount());
                  leave();
              },
              "the mail list did not come"};
    mail.skip = [leave](const std::string& reason) {
        std::printf("step mail skipped: %s\n", reason.c_str());
        leave();
    };
    add(std::move(mail));
    add({"mail close", 5, [] { return roomPanel() && !mailBox() && roomCount() > 0; }, {}, "the mail box stayed"});
}

// The table's menu ("btn_menu_btn"): the level's own menu where the level names
// one, else the pop-out menu, whose settings popup holds the switches. Effects
// go off and on again (or on and off, as stored), the help shows the level's
// pay table and closes, then the menu closes. No request is involved.
void DemoDriver::addMenu() {
    const double kSettle = 0.8;  // a popup's move-in
    add({"menu", 5, [] { return atRest(table()) && SlotFunction::seekNodeByName(table(), "btn_menu_btn"); },
         [this] {
             effectsBefore_ = ZQMData::getInstance()->GetEfficIsPlay();
             tapNode(SlotFunction::seekNodeByName(table(), "btn_menu_btn"));
         },
         "no menu button at rest"});
    add({"menu", 5, [] { return openOnTable<Menu_layer>() || popOutMenu(); },
         [] {
             if (!openOnTable<Menu_layer>()) tapNode(SlotFunction::seekNodeByName(popOutMenu(), "setting"));
         },
         "the menu did not open", kSettle});
    add({"menu", 5, [] { return effectSwitch() != nullptr; }, [] { tapNode(effectSwitch()); }, "no effect switch",
         kSettle});
    add({"menu", 2, [this] { return ZQMData::getInstance()->GetEfficIsPlay() != effectsBefore_; },
         [] { tapNode(effectSwitch()); }, "the effect switch did not switch"});
    add({"menu", 2, [this] { return ZQMData::getInstance()->GetEfficIsPlay() == effectsBefore_; },
         [] {
             if (ZQSetting* setting = openOnTable<ZQSetting>())
                 tapNode(SlotFunction::seekNodeByName(setting, "btn_close"));
         },
         "the effect switch did not switch back"});
    // The pop-out menu may have closed with the settings; it opens again.
    add({"menu", 5, [] { return openOnTable<ZQSetting>() == nullptr; },
         [] {
             if (!helpEntry()) tapNode(SlotFunction::seekNodeByName(table(), "btn_menu_btn"));
         },
         "the settings did not close", kSettle});
    add({"menu", 5, [] { return helpEntry() != nullptr; }, [] { tapNode(helpEntry()); }, "no help in the menu",
         kSettle});
    add({"menu", 5, [] { return openOnTable<csGameHelp>() != nullptr; },
         [this] {
             ++helpShown_;
             tapNode(SlotFunction::seekNodeByName(openOnTable<csGameHelp>(), "btn_close"));
         },
         "the pay table did not open", kSettle});
    add({"menu", 5, [] { return table() && !openOnTable<csGameHelp>(); },
         [] {
             if (Menu_layer* menu = openOnTable<Menu_layer>()) tapNode(SlotFunction::seekNodeByName(menu, "btn_close"));
             // Any touch outside its items closes the pop-out menu.
             else if (popOutMenu()) engine::InputSimulator::tapAt({360, 640});
         },
         "the pay table did not close", 0.5});
    add({"menu", 5, [] { return table() && !openOnTable<Menu_layer>() && !popOutMenu(); },
         [this] { std::printf("step menu ok help=%d\n", helpShown_); }, "the menu did not close", kSettle});
}

void DemoDriver::addScratch() {
    // The tiles fade in after the lobby shows; scroll the scratch tile into view and tap it.
    add({"scratch open", 5, [] { return roomPanel() != nullptr; },
         [this] {
             Customs_level* panel = roomPanel();
             engine::Node* tile = panel->getScrollView() ? panel->getScrollView()->getChildByName("btn_scratch") : nullptr;
             if (!tile) return fail("scratch", "no scratch tile");
             panel->getScrollView()->jumpToDestination({-(tile->getPosition().x - 200), 0});
             tapNode(tile);
         },
         "no room panel", 1.5});
    Step data{"scratch", 10, [] { return scratchPanel() && scratchPanel()->hasPanelData(); },
              [] { tapNode(scratchPanel()->getBuyButton()); }, "the panel's data did not come"};
    // No data: close what shows (the failure dialog's OK, else the panel's button) and go on to the room.
    data.skip = [this](const std::string& reason) {
        scratchSkipped_ = true;
        std::printf("step scratch skipped: %s\n", reason.c_str());
        std::vector<csDialog*> dialogs;
        collectDialogs(engine::Director::getInstance()->getRunningScene(), dialogs);
        if (!dialogs.empty()) tapNode(dialogs.back()->safeGetChildByName("btn_ok"));
        else if (ScratchLayer* p = scratchPanel()) p->closeBtn(nullptr);
    };
    add(std::move(data));
    const size_t afterData = steps_.size();
    // Bought: the reply took the price and the card has slid in; scratch the cover row by row.
    add({"scratch", 10,
         [] {
             ScratchCard* card = scratchCard();
             return card && card->isPaid() && !card->getChildByTag(ScratchCard::kBusyTag) &&
                    card->getNumberOfRunningActions() == 0;
         },
         [] {
             for (float y = 195; y <= 405; y += 10) engine::InputSimulator::drag({140, y}, {580, y}, 30);
         },
         "no card was bought"});
    Step result{"scratch", 30,
                [] {
                    ScratchCard* card = scratchCard();
                    ScratchEffects* win = scratchWin(card);
                    return scratchFinished(card) || (win && win->isDone());
                },
                [] {
                    ScratchCard* card = scratchCard();
                    if (csDialog* d = scratchFinished(card)) {
                        std::printf("step scratch ok win=0 chips=%d\n", ZQMData::getInstance()->money);
                        tapNode(d->safeGetChildByName("btn_ok"));
                    } else {
                        std::printf("step scratch ok win=1 chips=%d\n", ZQMData::getInstance()->money);
                        tapNode(card);
                        engine::InputSimulator::tapAt({360, 640});
                    }
                },
                "the scratched card showed no result"};
    result.ownDialogs = true;
    add(std::move(result));
    add({"scratch close", 5, [] { return scratchCard() == nullptr; },
         [] {
             if (ScratchLayer* p = scratchPanel()) p->closeBtn(nullptr);
         },
         "the card stayed"});
    add({"scratch close", 5, [] { return scratchPanel() == nullptr; }, {}, "the panel stayed"});
    // Without the panel's data only its closing is left to wait for.
    for (size_t i = afterData; i + 1 < steps_.size(); ++i) steps_[i].omit = [this] { return scratchSkipped_; };
}

bool DemoDriver::next() {
    ++current_;
    stepStarted_ = -1;
    return current_ < steps_.size();
}

void DemoDriver::watchBonus() {
    std::string name;
    engine::Node* game = bonusGame(table(), name);
    if (game && !bonusOpen_) {
        bonusOpen_ = game;
        bonusName_ = name;
        std::printf("step bonus open game=%s\n", name.c_str());
    } else if (bonusOpen_ && game != bonusOpen_.get()) {
        std::printf("step bonus closed game=%s chips=%d\n", bonusName_.c_str(), ZQMData::getInstance()->money);
        bonusOpen_.reset();
    }
    // The wheel turns by itself; each of its ticks is progress.
    if (auto* wheel = dynamic_cast<Fruit*>(bonusOpen_.get())) bonusProgress_ = wheel->getTickCount();
    // The lanterns wait for a pick: the first one, once they have risen in; then the wheel inside turns.
    if (auto* lanterns = dynamic_cast<LanternGame*>(bonusOpen_.get())) {
        if (lanterns->getChosen() < 0 && !lanterns->getActionByTag(ZQShowLayer::kActionTag))
            tapNode(SlotFunction::seekNodeByName(lanterns, "lantern_0"));
        if (engine::Node* roll = SlotFunction::seekNodeByName(lanterns, "panel_roll"))
            for (engine::Node* c : roll->getChildren())
                if (auto* inner = dynamic_cast<Fruit*>(c)) bonusProgress_ = 1 + inner->getTickCount();
    }
}

void DemoDriver::fail(const std::string& step, const std::string& reason) {
    std::printf("step %s failed: %s\n", step.c_str(), reason.c_str());
    failed_ = true;
}

void DemoDriver::watchSeats() {
    Slot* s = table();
    Customs_Wall* wall = s ? s->getWall() : nullptr;
    if (wall != seatsOf_) {
        seatsOf_ = wall;
        seats_.assign(SeatMap::kPositions, SeatSeen{});
        likesSeen_ = wall ? wall->getLikesPlayed() : 0;
    }
    if (!wall) return;
    for (int p = 0; p < SeatMap::kPositions; ++p) {
        SlotUserPel* seat = wall->getSeats()[static_cast<size_t>(p)].get();
        SeatSeen& seen = seats_[static_cast<size_t>(p)];
        const std::string code = seat && seat->isOccupied() ? seat->getUserCode() : "";
        const long long chips = code.empty() ? -1 : seat->getMoney();
        if (code == seen.userCode && chips == seen.chips) continue;
        if (code.empty()) std::printf("step seat clear pos=%d\n", p);
        else if (code != seen.userCode) std::printf("step seat fill pos=%d user=%s chips=%lld\n", p, code.c_str(), chips);
        else std::printf("step seat chips pos=%d user=%s chips=%lld\n", p, code.c_str(), chips);
        seen = {code, chips};
    }
    for (; likesSeen_ < wall->getLikesPlayed(); ++likesSeen_) {
        const auto& like = wall->getLastLike();
        std::printf("step seat like from=%d to=%d\n", like.first, like.second);
    }
}

bool DemoDriver::handleDialogs(const Step& step, bool& shown) {
    // Pressed dialogs that left the stage are done with.
    std::erase_if(pressed_, [](const engine::RefPtr<engine::Node>& d) { return !d->isRunning(); });
    std::vector<csDialog*> dialogs;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    collectDialogs(scene, dialogs);
    shown = !dialogs.empty();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        csDialog* d = *it;
        bool seen = false;
        for (const auto& p : pressed_) seen = seen || p.get() == d;
        if (seen) continue;
        const std::string text = dialogText(d);
        engine::Node* ok = SlotFunction::seekNodeByName(d, "btn_ok");
        if (pressesLeft_ <= 0 || !ok) {
            fail(step.name, "dialog \"" + text + "\"");
            return false;
        }
        --pressesLeft_;
        pressed_.emplace_back(d);
        std::printf("step dialog ok text=\"%s\"\n", text.c_str());
        tapNode(ok);
        return true;  // one a frame: the press may change what shows
    }
    return true;
}

bool DemoDriver::tick(double now) {
    watchSeats();
    if (failed_ || current_ >= steps_.size()) return false;
    Step& s = steps_[current_];
    if (s.omit && s.omit()) return next();
    if (stepStarted_ < 0) {
        stepStarted_ = now;
        if (s.progress) lastProgress_ = s.progress();
    }
    if (s.progress && s.progress() != lastProgress_) {
        lastProgress_ = s.progress();
        stepStarted_ = now;
    }
    if (s.refused) {
        const std::string why = s.refused();
        if (!why.empty()) {
            fail(s.name, why);
            return false;
        }
    }
    if (s.skip) {
        std::vector<csDialog*> dialogs;
        collectDialogs(engine::Director::getInstance()->getRunningScene(), dialogs);
        if (!dialogs.empty()) {
            s.skip("dialog \"" + dialogText(dialogs.back()) + "\"");
            return next();
        }
    }
    bool dialogShown = false;
    if (!s.ownDialogs && !handleDialogs(s, dialogShown)) return false;
    if (dialogShown) {
        // Time at a dialog is the player's, not the step's.
        stepStarted_ = now;
        return true;
    }
    if (now - stepStarted_ >= s.settle && s.reached()) {
        if (s.after) s.after();
        if (failed_) return false;
        return next();
    }
    if (now - stepStarted_ > s.timeout) {
        if (s.skip) {
            s.skip(s.failure);
            return next();
        }
        fail(s.name, s.failure.empty() ? "timed out" : s.failure);
        return false;
    }
    return true;
}
