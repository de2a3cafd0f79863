/*
 * Shows a scrolling calendar of consecutive sign-in days and lets today's prize be taken. Entering
 * the scene posts access "0"; build turns the answer into one card per record and remembers
 * today's button, prize and prize kind. A click on that button posts access "1", and a successful
 * answer updates the money and plays the chip count. taken_ and the button's enabled state
 * together keep a second take from being sent. Pending requests are dropped on exit because their
 * callbacks use this layer.
 */
#include "game/economy/everyDay.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/slot/ZQAnimation.h"
#include "game/ui/ShaderEffect.h"
#include "game/ui/ZQLbl.h"
#include "game/ui/ZQUIButton.h"
#include "game/ui/csDialog.h"

using engine::Node;
using engine::Widget;

namespace {
constexpr int kValueMode = 4;

Node* find(Node* root, const char* name) { return root ? SlotFunction::seekNodeByName(root, name) : nullptr; }

// The button's corners, clockwise from the top left, in its parent's space.
std::vector<engine::Vec2> corners(Node* button) {
    const engine::Rect box = button->getBoundingBox();
    return {{box.getMinX(), box.getMaxY()}, {box.getMaxX(), box.getMaxY()}, {box.getMaxX(), box.getMinY()},
            {box.getMinX(), box.getMinY()}};
}

// Round the four corners from `first`, one side every kSideSeconds, forever.
engine::Action* circle(const std::vector<engine::Vec2>& at, size_t first) {
    std::vector<engine::FiniteTimeAction*> sides;
    // The last step returns to the starting corner, so the loop repeats without a jump: from first
    // = 2 the targets are 3, 0, 1, 2.
    for (size_t k = 1; k <= at.size(); ++k) sides.push_back(engine::Move::to(everyDay::kSideSeconds, at[(first + k) % 4]));
    return engine::Loop::create(engine::Sequence::create(sides));
}
} // namespace

everyDay* everyDay::create(int parentType) { return engine::createAutoreleased<everyDay>(parentType); }

// Covers a layer destroyed without passing through onExit.
everyDay::~everyDay() { ZQNetWorking::removeNetresquest(this); }

bool everyDay::init(int parentType) {
    if (!engine::Layer::init()) return false;
    parentType_ = parentType;
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    scroll_ = dynamic_cast<engine::ScrollView*>(find(layout_, "ScrView"));
    template_ = dynamic_cast<Widget*>(find(layout_, "pel_default"));
    // The template only serves as the source for clones, and each clone is made visible again in
    // build.
    if (template_) template_->setVisible(false);
    if (auto* close = dynamic_cast<Widget*>(find(layout_, "btn_close"))) {
        close->setTouchEnabled(true);
        close->addClickEventListener([this](engine::Ref* s) { closeTouch(s); });
    }
    return true;
}

void everyDay::onEnter() {
    engine::Layer::onEnter();
    // The load is sent once per layer. build appends cards without clearing old ones, so a second
    // answer would add the whole calendar again.
    if (requested_) return;
    requested_ = true;
    post("0", kLoadTag, &everyDay::onLoadCompleted);
}

void everyDay::onExit() {
    ZQNetWorking::removeNetresquest(this);
    engine::Layer::onExit();
    // Runs last, once requests are dropped and the base class has finished leaving, so the
    // callback finds the layer already out of the scene.
    if (leave_) leave_();
}

void everyDay::post(const char* access, const char* tag, void (everyDay::*handler)(engine::HttpResponse*)) {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("md5", data->md5key()).add("AccessTpye", access).add("userCode", data->userCode);
    // Only the take request names a prize kind; prizeType_ is not known until build has found
    // today's record. The comparison goes through std::string because == on two char pointers
    // would compare addresses.
    if (std::string(access) == "1") body.add("PrizeType", prizeType_);
    ZQNetWorking::link_post(this, kPage, body.str(), tag,
                            [this, handler](engine::HttpClient*, engine::HttpResponse* r) { (this->*handler)(r); });
}

void everyDay::onLoadCompleted(engine::HttpResponse* response) {
    if (!response) return;
    rapidjson::Document doc;
    if (!ZQNetWorking::readReply(response, doc, "everyDay onEnter")) {
        // An unreadable answer closes the popup without a message, while a readable refusal shows
        // its text and closes once the dialog is dismissed.
        removeFromParent();
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        showDialog(ReplyRead::msg(doc), true);
        return;
    }
    for (const rapidjson::Value& element : ReplyRead::httpParam(doc).GetArray()) build(element);
}

void everyDay::build(const rapidjson::Value& element) {
    // Without the scroll view or the card template no cards are made and today's state stays
    // unset, so takeToday has no button to act on.
    if (!scroll_ || !template_) return;
    today_ = parseIntClamped(ReplyRead::getText(element, "ContinuousDays"));
    taken_ = ReplyRead::getText(element, "isSignInYorN") == "1";
    const rapidjson::Value& records = ReplyRead::getArray(element, "isContinuousSignIn");
    const int count = static_cast<int>(records.Size());
    const engine::Size cell = template_->getContentSize();
    const engine::Size view = scroll_->getContentSize();
    // Rounds up so a partly filled row gets its full height: with 7 per row, 10 records give (10 +
    // 6) / 7 = 2 rows.
    const int rows = (count + kPerRow - 1) / kPerRow;
    // At least the view's height, so a short calendar starts at the top of the view instead of the
    // bottom.
    const float height = std::max(view.height, cell.height * static_cast<float>(rows));
    scroll_->setInnerContainerSize({view.width, height});
    for (int p = 0; p < count; ++p) {
        const rapidjson::Value& record = records[static_cast<rapidjson::SizeType>(p)];
        Widget* day = template_->clone();
        if (!day) continue;
        day->setName(kDayName);
        day->setVisible(true);
        day->setAnchorPoint({0, 0});
        // Cards are placed by their lower left corner with y growing upwards, hence p / kPerRow +
        // 1. With height 300 and cells 100 high, the first row sits at 200 and the second at 100.
        day->setPosition(cell.width * static_cast<float>(p % kPerRow),
                         height - cell.height * static_cast<float>(p / kPerRow + 1));
        scroll_->addChild(day);
        days_.push_back(day);
        if (auto* date = dynamic_cast<engine::Text*>(find(day, "lbl_date")))
            date->setString(std::to_string(p + 1) + "th");
        const std::string prize = ReplyRead::getText(record, "Prize");
        const std::string kind = ReplyRead::getText(record, "PrizeType");
        if (auto* value = dynamic_cast<engine::Text*>(find(day, "lbl_value")))
            ZQLbl<engine::Text>(value).setStringNub(parseIntClamped(prize), kValueMode);
        if (auto* picture = dynamic_cast<engine::ImageView*>(find(day, "img_value")))
            picture->loadTexture(kind == "0" ? "ZQCoins.png" : "ZQChips.png");
        auto* button = dynamic_cast<engine::Button*>(find(day, "Btn"));
        if (!button) continue;
        // Past, today and future are decided by the record's own "i", not by its place in the
        // array, which only sets the position and the date label.
        const int number = parseIntClamped(ReplyRead::getText(record, "i"));
        if (number == today_) {
            todayButton_ = button;
            prize_ = prize;
            prizeType_ = kind;
            // Lifts today's card above its neighbours, since the pulse scales the button to 1.2
            // and the emitters run around its edge.
            day->setLocalZOrder(day->getLocalZOrder() + 1);
            // Must come before the pulse starts: the path is taken from the button's bounding box,
            // which grows with its scale.
            startEmitters(button);
            button->setEnabled(!taken_);
            button->setBright(!taken_);
            button->addClickEventListener([this](engine::Ref* s) { takeToday(s); });
            if (!taken_) {
                engine::Action* pulse = engine::Loop::create(engine::Sequence::create(
                    {engine::Scale::to(0.3f, 1.2f), engine::Scale::to(0.3f, 1.0f), engine::Delay::create(1.0f)}));
                // The tag lets onTakeCompleted stop this endless action without stopping others on
                // the button.
                pulse->setTag(kPulseTag);
                button->runAction(pulse);
            }
        } else if (number > today_) {
            // Coming days can't be clicked but keep their normal look; past days are dimmed and
            // their disabled image is turned grey.
            button->setEnabled(false);
            button->setBright(true);
        } else {
            button->setEnabled(false);
            button->setBright(false);
            ZQUIButton(button).ChangeImgToEffect(ImgDisabled, ShaderGrey);
        }
    }
}

void everyDay::startEmitters(Node* button) {
    Node* parent = button->getParent();
    if (!parent) return;
    const std::vector<engine::Vec2> at = corners(button);
    const char* files[] = {kSun, kGalaxy};
    for (size_t k = 0; k < 2; ++k) {
        engine::ParticleSystem* emitter = engine::ParticleSystem::create(files[k]);
        if (!emitter) continue;
        // Index 0 is the top left corner and index 2 the bottom right. Both emitters move at the
        // same pace, so they stay opposite each other.
        const size_t first = k * 2;  // opposite corners
        emitter->setPosition(at[first]);
        // Added beside the button rather than inside it, since the corners are in the parent's
        // space and the emitters should not scale with the pulse.
        parent->addChild(emitter, button->getLocalZOrder() + 1);
        emitter->runAction(circle(at, first));
    }
}

void everyDay::takeToday(engine::Ref*) {
    // todayButton_ is null when no record matched today's number. A disabled button means a take
    // is already waiting for its answer.
    if (taken_ || !todayButton_ || !todayButton_->isEnabled()) return;
    ZQSound::getInstance()->playrEffic(effic_Button);
    todayButton_->setEnabled(false);  // until the answer
    post("1", kTakeTag, &everyDay::onTakeCompleted);
}

void everyDay::onTakeCompleted(engine::HttpResponse* response) {
    // Gives the button back after a failed take so the player can try again; it stays off once the
    // prize is taken.
    auto allowAgain = [this] {
        if (todayButton_ && !taken_) todayButton_->setEnabled(true);
    };
    if (!response) return;
    rapidjson::Document doc;
    if (!ZQNetWorking::readReply(response, doc, "everyDay")) {
        allowAgain();
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        allowAgain();
        showDialog(ReplyRead::msg(doc), false);
        return;
    }
    taken_ = true;
    if (todayButton_) {
        // The pulse can be stopped halfway through a scale, so the size is put back to 1
        // afterwards.
        todayButton_->stopActionByTag(kPulseTag);
        todayButton_->setScale(1.0f);
        todayButton_->setEnabled(false);
        todayButton_->setBright(false);
    }
    // A reply without "totalMoney" leaves the stored money as it was; the take still counts.
    if (const rapidjson::Value* money = ReplyRead::paramMember(doc, "totalMoney"))
        ZQMData::getInstance()->updateMoney(ReplyRead::asInt(money));
    // The amount shown is the prize remembered from the calendar, not a figure from this reply.
    countUp(parseIntClamped(prize_));
}

void everyDay::countUp(int amount) {
    auto* effects = new ZQAnimation();
    if (!effects->init()) {
        effects->release();
        return;
    }
    effects->autorelease();
    addChild(effects, kEffectsZ);
    ZQAnimation* fx = effects;
    // Two steps in sequence: the counter runs up to amount, then its callback sends the gold
    // flying to the lobby's money position. When that ends, landing_ records where the label
    // arrived.
    fx->ShowGetMoney(100000, amount, false,
                     [this, fx](engine::Ref*) {
                         fx->Gold_Fly(0.3f, CustomsScene::Point_Money, 0.4f, [this](engine::Ref* label) {
                             // Converted to world space so the point doesn't depend on the node
                             // the label hangs under.
                             if (auto* n = dynamic_cast<Node*>(label))
                                 landing_ = n->convertToWorldSpace(n->getAnchorPointInPoints());
                         });
                     },
                     ZQAnimation::kChipFont, {ZQAnimation::kCounterX, ZQAnimation::kCounterY}, 1.0f, 0);
}

void everyDay::closeTouch(engine::Ref*) {
    ZQSound::getInstance()->playrEffic(effic_Button);
    // Stays last: removal can destroy the layer, so no member may be used after it.
    removeFromParent();
}

void everyDay::showDialog(const std::string& text, bool closeOnOk) {
    csDialog* dialog = csDialog::create(DialogTips);
    if (!dialog) return;
    dialog->setText(text);
    // OK and close share one handler, so a dialog shown after a refused load can't be dismissed in
    // a way that leaves an empty calendar open. After a refused take only the dialog goes.
    auto done = [this, closeOnOk](engine::Ref* d) {
        onOK(d);
        if (closeOnOk) removeFromParent();
    };
    dialog->setOkCallBack(done);
    dialog->setCloseCallBack(done);
    addChild(dialog, kDialogZ);
}

void everyDay::onOK(engine::Ref* dialog) {
    if (auto* node = dynamic_cast<Node*>(dialog)) node->removeFromParent();
}
