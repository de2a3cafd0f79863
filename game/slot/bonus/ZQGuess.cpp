/*
 * Runs a red-or-black guessing game on a stake held in amount_, as a layer that spins open and
 * shut. A colour button posts the guess, onReply takes over the new amount, and showCardByColor
 * animates a card and ends in Replace_Money, which unlocks the buttons or, at zero, settles and
 * closes. The buttons stay locked from the press until that point or until a failure's dialog is
 * confirmed, so guesses do not overlap. The last card's picture outlives the layer and starts the
 * next game's pile.
 */
#include "game/slot/bonus/ZQGuess.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/Widget.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/slot/bonus/GuessModel.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/csDialog.h"

namespace {
// A function-local static, shared by all ZQGuess layers and kept until resetLastCard clears it.
std::string& lastPicture() {
    static std::string name;
    return name;
}
const engine::Vec2 kShowAt(360, 662);
constexpr float kCardMove = 0.5f, kCardWait = 0.2f, kCardTurn = 0.5f, kFaceWait = 0.5f;

// The label's count, whichever label class the layout gives.
void runReward(engine::Widget* label, int from, int to) {
    if (auto* text = dynamic_cast<engine::Text*>(label)) ZQLbl<engine::Text>(text).setStringRunNub(from, to, true, 6, -1, -1);
}
} // namespace

const std::string& ZQGuess::lastCard() { return lastPicture(); }
void ZQGuess::resetLastCard() { lastPicture().clear(); }

// On failure the release drops the only reference and the caller gets null. On success the layer
// is autoreleased, so the caller must add it to a parent or retain it to keep it.
ZQGuess* ZQGuess::create(int amount) {
    auto* game = new ZQGuess();
    if (!game->init(amount)) {
        game->release();
        return nullptr;
    }
    game->autorelease();
    return game;
}

bool ZQGuess::init(int amount) {
    if (!Layer::init()) return false;
    setScale(0.01f);
    runAction(engine::Parallel::create({engine::Scale::to(kOpen, 1.0f), engine::Rotate::by(kOpen, 360)}));
    engine::Random::seed(static_cast<uint32_t>(engine::Clock::nowMillis() / 1000));
    amount_ = amount;
    const std::string file = JsonData::getInstance()->getGuessFile();
    layout_ = file.empty() ? nullptr : engine::LayoutLoader::loadNode(file);
    if (!layout_) {
        // Nothing to press would hold the stake; the table keeps its win.
        engine::log("ZQGuess: layout missing: %s", file.c_str());
        return false;
    }
    addChild(layout_);
    // A missing node or one of another class gives null, so each widget is checked before use.
    auto widget = [this](const char* name) {
        return dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(layout_, name));
    };
    exit_ = widget("Btn_exit");
    red_ = widget("Btn_red");
    black_ = widget("Btn_black");
    card_ = dynamic_cast<engine::ImageView*>(widget("Img_Card"));
    reward_ = widget("Lbl_reward");
    if (exit_) {
        exit_->setZoomScale(-0.1f);
        exit_->setPressedActionEnabled(true);
        exit_->addClickEventListener([this](engine::Ref* s) { ZQGuess_return(s); });
    }
    for (engine::Widget* b : {red_, black_}) {
        if (!b) continue;
        b->setZoomScale(0.1f);
        b->setPressedActionEnabled(true);
    }
    if (red_) red_->addClickEventListener([this](engine::Ref* s) { guess_red(s); });
    if (black_) black_->addClickEventListener([this](engine::Ref* s) { guess_black(s); });
    runReward(reward_, 0, amount_);
    // The previous game's last card lies face up at the start of the pile. Counting it moves the
    // next card on to the following position.
    if (!lastPicture().empty() && card_) {
        engine::Sprite* pile = makeCard(lastPicture(), true);
        if (pile) {
            pile->setPosition(GuessModel::pilePosition(cardsShown_));
            ++cardsShown_;
        }
    }
    return true;
}

// The reply callback holds a raw `this`. onExit also withdraws requests, but a layer destroyed
// without ever being entered gets no onExit.
ZQGuess::~ZQGuess() { ZQNetWorking::removeNetresquest(this); }

void ZQGuess::onEnter() {
    Layer::onEnter();
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    // Claims each touch that reaches this listener; with swallowing on, nodes beneath the layer do
    // not react to it.
    listener->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    ZQSound::getInstance()->playrEffic(effic_GuessOpen);
}

void ZQGuess::onExit() {
    // onEnter adds a new listener each time, so leaving one here would stack them on re-entry.
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    ZQNetWorking::removeNetresquest(this);
    Layer::onExit();
}

void ZQGuess::SetTouzhuMenuEnable(bool on) {
    for (engine::Widget* b : {red_, black_})
        if (b) b->setEnabled(on);
}

void ZQGuess::SetGetMoneyMenuEnable(bool on) {
    if (exit_) exit_->setEnabled(on);
}

void ZQGuess::guess_red(engine::Ref*) { guess(GuessModel::kRed); }
void ZQGuess::guess_black(engine::Ref*) { guess(GuessModel::kBlack); }

void ZQGuess::guess(int colour) {
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
    // Kept for onReply, which needs the guessed colour to settle the answer.
    colour_ = colour;
    SetTouzhuMenuEnable(false);
    // Collecting is locked too, so the stake cannot be paid out while its guess is still open.
    SetGetMoneyMenuEnable(false);
    ZQMData* data = ZQMData::getInstance();
    // logBody is not given the md5 key that the posted body carries.
    engine::log("guess=%s", GuessModel::logBody(data->userCode, bigType_, colour).c_str());
    ZQNetWorking::link_post(
        this, GuessModel::kPage, GuessModel::body(data->userCode, bigType_, colour, data->md5key()),
        GuessModel::kTag, [this](engine::HttpClient*, engine::HttpResponse* response) { onReply(response); }, 4);
}

void ZQGuess::onReply(engine::HttpResponse* response) {
    // setWin runs the host's code, which may remove this layer; the extra reference keeps it alive
    // until the method ends.
    engine::RefPtr<ZQGuess> hold(this);
    const bool ok = response && response->isSucceed();
    if (!ok) ZQNetWorking::reportFailure(response, "ZQGuess");
    const GuessModel::Outcome out =
        GuessModel::fold(ok, response ? response->getResponseData() : std::vector<char>(), amount_, colour_);
    // amount_ and won_ are still untouched here, so an unsettled guess leaves the stake as it was.
    if (out.result != GuessModel::Result::Settled) return showDialog(out.dialogType, out.dialogText);
    amount_ = out.amount;
    won_ = out.won;
    // The host learns the new win before the animation starts, so its figure does not depend on
    // the card finishing its turn.
    if (host_.setWin) host_.setWin(amount_);
    showCardByColor(out.shownColour);
}

void ZQGuess::showDialog(int type, const std::string& text) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(type));
    if (!dialog) {
        // Without a dialog there is no OK to unlock the buttons, so it happens at once.
        SetTouzhuMenuEnable(true);
        SetGetMoneyMenuEnable(true);
        return;
    }
    if (type == DialogTips) dialog->setText(text);
    // Nothing was staked: the player may guess again or collect.
    dialog->setOkCallBack([this](engine::Ref* d) {
        SetTouzhuMenuEnable(true);
        SetGetMoneyMenuEnable(true);
        // Comes last because removing the dialog may destroy it together with this callback.
        if (auto* n = dynamic_cast<engine::Node*>(d)) n->removeFromParent();
    });
    addChild(dialog, kDialogZ);
}

// Puts a copy of the card back beside "Img_Card", with the picture as its child. Returns null when
// there is no such image or no sprite can be made; a picture that fails to load only leaves the
// card without a face.
engine::Sprite* ZQGuess::makeCard(const std::string& picture, bool faceFront) {
    if (!card_ || !card_->getParent()) return nullptr;
    // The card back as "Img_Card" shows it: its sprite frame, or its picture file.
    engine::Sprite* card = card_->getSpriteFrame() ? engine::Sprite::createWithSpriteFrame(card_->getSpriteFrame())
                                                   : engine::Sprite::create(card_->getTextureFile());
    if (!card) return nullptr;
    card->setScaleX(card_->getScaleX());
    card->setScaleY(card_->getScaleY());
    card->setPosition(card_->getPosition());
    card->setAnchorPoint(card_->getAnchorPoint());
    // The z order rises with the number of cards shown, so a newer card covers the older ones.
    card_->getParent()->addChild(card, card_->getLocalZOrder() + cardsShown_);
    if (engine::Sprite* face = engine::Sprite::create(picture)) {
        const engine::Size size = card->getContentSize();
        const engine::Size own = face->getContentSize();
        face->setPosition(size.width / 2, size.height / 2);
        // Stretches the face to the card's size, for example by 0.5 for a 200-wide picture on a
        // 100-wide card. The test avoids dividing by zero.
        if (own.width > 0 && own.height > 0) {
            face->setScaleX(size.width / own.width);
            face->setScaleY(size.height / own.height);
        }
        // A hidden face is mirrored and sits at z -1 behind the back, until showCardByColor turns
        // both round in mid-animation.
        face->setFlippedX(!faceFront);
        card->addChild(face, faceFront ? 1 : -1, kCardTag);
    }
    return card;
}

void ZQGuess::showCardByColor(int colour) {
    // The random number only varies the picture; the colour comes from the settled reply.
    const std::string picture = GuessModel::cardPicture(static_cast<unsigned>(engine::Random::next()), colour);
    lastPicture() = picture;
    engine::Sprite* card = makeCard(picture, false);
    // Must follow makeCard, which uses the old count for the z order. `n` is this card's place in
    // the pile.
    const int n = cardsShown_++;
    // With no card there is no animation to end in Replace_Money, so it is called directly;
    // otherwise the buttons would stay locked.
    if (!card) return Replace_Money();
    const float sx = card_->getScaleX(), sy = card_->getScaleY();
    // The steps below last 0.5 + 0.2 + 0.5 + 0.5 + 0.5 + 0.5 = 2.7 seconds, and the buttons stay
    // locked throughout.
    const bool won = won_;
    // The turn about the vertical axis: the card narrows to its edge, shows its face, widens again.
    card->runAction(engine::Sequence::create(
        {engine::Parallel::create({engine::Scale::to(kCardMove, 1.2f * sx, 1.2f * sy), engine::Move::to(kCardMove, kShowAt)}),
         engine::Delay::create(kCardWait), engine::Scale::to(kCardTurn, 0, 1.2f * sy),
         engine::Call::create([card, won] {
             // Runs when the card's width is 0, so the swap from back to face is not seen.
             if (auto* face = dynamic_cast<engine::Sprite*>(card->getChildByTag(kCardTag))) {
                 face->setFlippedX(false);
                 face->setLocalZOrder(1);
             }
             ZQSound::getInstance()->playrEffic(won ? effic_GuessCard2 : effic_GuessCard1);
         }),
         engine::Scale::to(kCardTurn, 1.2f * sx, 1.2f * sy), engine::Delay::create(kFaceWait),
         engine::Parallel::create({engine::Scale::to(kCardMove, sx, sy), engine::Move::to(kCardMove, GuessModel::pilePosition(n))}),
         engine::Call::create([this] { Replace_Money(); })}));
}

void ZQGuess::Replace_Money() {
    runReward(reward_, -1, amount_);
    if (amount_ != 0) {
        SetTouzhuMenuEnable(true);
        SetGetMoneyMenuEnable(true);
        return;
    }
    // A lost stake is settled at once and the layer leaves after kLostWait, with the buttons still
    // locked.
    if (host_.settle) host_.settle(0);
    runAction(engine::Sequence::create({engine::Delay::create(kLostWait), engine::Call::create([this] { spinOut(); })}));
}

void ZQGuess::ZQGuess_return(engine::Ref*) {
    // Locked before settling, so a second press during the closing spin cannot settle the amount
    // twice.
    SetTouzhuMenuEnable(false);
    SetGetMoneyMenuEnable(false);
    if (host_.settle) host_.settle(amount_);
    spinOut();
}

// Reverses the opening: shrinks to 0.01 with one full rotation. The layer is removed only in the
// last step, as the actions run on it.
void ZQGuess::spinOut() {
    runAction(engine::Sequence::create(
        {engine::Parallel::create({engine::Scale::to(kOpen, 0.01f), engine::Rotate::by(kOpen, 360)}),
         engine::Call::create([this] { removeFromParentAndCleanup(true); })}));
}
