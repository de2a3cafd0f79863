/*
 * Runs a one-pick bonus: the first tap on a hero sends the tag of that hero's sprite over the web
 * socket, and the reply leads either to the free spins or to a dialog with the server's text. The
 * flags selected_ and answered_ keep the order: a pick has to come before an answer, and each is
 * taken once. After a win, timed actions turn the head, wait, play the closing frames and call
 * onClose.
 */
#include "game/slot/bonus/Bonus_select_hero.h"

#include <cctype>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Timeline.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/ui/csDialog.h"

using engine::Node;

namespace {
// An integer, or a text of digits: what "freespin" may honestly be.
bool spinsOf(const rapidjson::Value* v, int& out) {
    if (!v) return false;
    // IsInt holds only for whole numbers that fit an int, so 3.0 or 5000000000 falls through and
    // is refused. A negative number is written to out although the result is false, so the caller
    // must test the result first.
    if (v->IsInt()) {
        out = v->GetInt();
        return out >= 0;
    }
    // An empty text would pass the digit loop without one character having been tested.
    if (!v->IsString() || v->GetStringLength() == 0) return false;
    const char* s = v->GetString();
    // The cast matters because a byte above 127 can be a negative char, which isdigit does not
    // accept.
    for (rapidjson::SizeType i = 0; i < v->GetStringLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    out = parseIntClamped(s);
    return true;
}
} // namespace

// The text is read before the success test, so a refusal still carries it. On success, "freespin"
// 12 gives won with 12 spins and 0 still counts as won, while a missing or negative one leaves won
// false.
Bonus_select_hero::Answer Bonus_select_hero::readAnswer(const rapidjson::Value& frame) {
    Answer a;
    a.msg = ReplyRead::msg(frame);
    if (!ReplyRead::isSuccess(frame)) return a;
    // A typed default of 0 would wipe the table's free spins.
    int spins = 0;
    a.won = spinsOf(ReplyRead::find(ReplyRead::socketParam(frame), "freespin"), spins);
    if (a.won) a.spins = spins;
    return a;
}

void Bonus_select_hero::choiceFrame(rapidjson::Document& frame, int prizeNumber) {
    frame.SetObject();
    auto& alloc = frame.GetAllocator();
    // StringRef keeps the pointer without copying, so the name must outlive the document, as a
    // static constant does.
    frame.AddMember("WebType", rapidjson::StringRef(kChoice), alloc);
    frame.AddMember("prizeNumber", prizeNumber, alloc);
}

Bonus_select_hero* Bonus_select_hero::create() {
    auto* game = new Bonus_select_hero();
    if (!game->init()) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool Bonus_select_hero::init() {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
    // heroes_ is counted in _Load, so the check below has to follow this call.
    _LoadScene();
    // No hero to pick would hold the table's step for ever.
    if (heroes_ == 0) {
        engine::log("Bonus_select_hero: no hero to pick in %s", kLayout);
        return false;
    }
    wsController* ws = wsController::getInstance();
    ws->setClient(kCheck, this);
    ws->setClient(kChoice, this);
    endsStep_ = true;
    return true;
}

// Leaving the socket is repeated here for a game that is destroyed without having been on stage,
// such as one whose init failed.
Bonus_select_hero::~Bonus_select_hero() {
    leaveSocket();
    if (endsStep_) ZQNotification::post("N_SLOTFINISHCALLBACK");
}

void Bonus_select_hero::leaveSocket() { wsController::getInstance()->removeClient(this); }

void Bonus_select_hero::onExit() {
    leaveSocket();
    ZQShowLayer::onExit();
}

void Bonus_select_hero::_Load() {
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) {
        engine::log("Bonus_select_hero: layout missing: %s", kLayout);
        return;
    }
    addChild(layout_);
    timeline_ = engine::LayoutLoader::loadTimeline(kLayout);
    // The timeline is optional: without it the heroes can still be picked, and showClose still
    // closes on time.
    if (timeline_) {
        layout_->runAction(timeline_);
        timeline_->gotoFrameAndPlay(0, kIntroEnd, false);
    }
    // An incomplete hero is skipped, so two usable ones out of three still make a game. The panel
    // and the head may be null, and OpenHead tests for that.
    for (int i = 0; i < kHeroes; ++i) {
        Node* hero = SlotFunction::seekNodeByName(layout_, "BONUS_L_" + std::to_string(i));
        auto* button = hero ? dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(hero, "btn")) : nullptr;
        if (!button) continue;
        Node* panel = SlotFunction::seekNodeByName(hero, "pel_value");
        auto* head = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(hero, "BONUS_head"));
        auto* show = dynamic_cast<engine::Sprite*>(SlotFunction::seekNodeByName(hero, "BONUS_show"));
        // Its tag is the prize number sent: without it there is nothing to send.
        if (!show) continue;
        ++heroes_;
        button->setZoomScale(-0.1f);
        button->setPressedActionEnabled(true);
        button->addClickEventListener(
            [this, panel, head, show](engine::Ref* sender) { BtnSelect(sender, panel, head, show); });
    }
}

// The first tap settles the choice, as selected_ is never cleared. The number and nodes are stored
// before sending, because LinkSelect reads the one and OpenHead the others.
void Bonus_select_hero::BtnSelect(engine::Ref*, Node* prizePanel, engine::Sprite* head, engine::Sprite* show) {
    if (selected_ || !show) return;
    selected_ = true;
    prizeNumber_ = show->getTag();
    head_ = head;
    panel_ = prizePanel;
    LinkSelect();
}

void Bonus_select_hero::LinkSelect() {
    rapidjson::Document frame;
    choiceFrame(frame, prizeNumber_);
    wsController::getInstance()->sendMsg(kChoice, frame);
}

void Bonus_select_hero::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != kChoice) return;
    // One answer per pick: one before it has no hero, a repeat would pay twice.
    if (!selected_ || answered_) {
        engine::log("Bonus_select_hero: answer ignored (%s)", selected_ ? "already answered" : "no pick yet");
        return;
    }
    answered_ = true;
    // Closing can drop the last outside reference, so hold keeps the object alive until the method
    // returns.
    engine::RefPtr<Bonus_select_hero> hold(this);
    const Answer a = readAnswer(document);
    if (a.won) {
        ZQNotification::post("N_SETFREE", engine::BoxedInt::create(a.spins));
        return OpenHead();
    }
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(0));
    if (!dialog) return onClose(this);
    dialog->setText(a.msg);
    dialog->setOkCallBack([this](engine::Ref*) { onClose(this); });
    addChild(dialog, kDialogZ);
}

// The head narrows to nothing in 0.5 s, then the panel widens during the next 0.5 s, which looks
// like a card turning over. showClose follows at 0.5 + 3.0 = 3.5 s, whether or not the two nodes
// exist.
void Bonus_select_hero::OpenHead() {
    runAction(engine::Sequence::create({engine::Delay::create(kTurn + kShown),
                                        engine::Call::create([this] { showClose(this); })}));
    if (head_)
        head_->runAction(engine::Sequence::create({engine::Scale::to(kTurn, 0, 1), engine::Visibility::hide()}));
    if (panel_) {
        panel_->setScaleX(0);
        panel_->setVisible(false);
        panel_->runAction(engine::Sequence::create(
            {engine::Delay::create(kTurn), engine::Visibility::show(), engine::Scale::to(kTurn, 1, 1)}));
    }
}

void Bonus_select_hero::showClose(engine::Ref*) {
    if (timeline_) timeline_->gotoFrameAndPlay(kOutroStart, kOutroEnd, kOutroStart, false);
    // A delay, not the timeline, decides when to close: 30 frames * 0.025 = 0.75 s, the length of
    // frames 65 to 95. Those constants have to change together.
    runAction(engine::Sequence::create({engine::Delay::create(kOutroFrames * kFrameInterval),
                                        engine::Call::create([this] { onClose(this); })}));
}
