/*
 * Runs the rating popups and the offer to write that can follow, all over signed posts to one
 * page. A rating dialog asks for the amount it shows, sends the player's choice, and closes when
 * that reply arrives, successful or not; four stars puts a feedbackBook in its place, five stars
 * calls the platform's rating. feedbackIndex loads its scene at once, feedbackdialog only after
 * the amount reply. Overlays found again by tag mark a request in flight. Reply handlers capture a
 * bare this, so the dialogs remove their requests on exit and on destruction.
 */
#include "game/economy/feedback.h"

#include <rapidjson/document.h>

#include "engine/net/HttpResponse.h"
#include "engine/widgets/LayoutLoader.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"

namespace {
using FeedbackNet::click;
constexpr const char* kChoiceRequestTag = "feedback";
constexpr float kOverlayDelay = 1.5f;
// Ids handed to AppStatistics::send; the open id is shared by the rating layout and feedbackBook.
constexpr int kEventOpen = 19;
constexpr int kEventFour = 25;
constexpr int kEventFive = 26;
constexpr int kEventEmail = 27;
constexpr int kEventLater = 28;

using TouchType = engine::Widget::TouchEventType;

// Press plays the click; release runs `released`.
void onRelease(engine::Node* root, const char* name, std::function<void()> released) {
    engine::Widget* button = SocialNodes::pressable(root, name);
    if (!button) return;
    // The button keeps the closure. Only Began and Ended act, so a press that ends as Cancelled
    // clicks but does not run `released`.
    button->addTouchEventListener([released = std::move(released)](engine::Ref*, TouchType type) {
        if (type == TouchType::Began) click();
        else if (type == TouchType::Ended) released();
    });
}
} // namespace

namespace FeedbackNet {

void click() {
    // The effect is stopped before it plays, so quick taps restart it rather than pile up.
    ZQSound::getInstance()->stopEffic(effic_Button);
    ZQSound::getInstance()->playrEffic(effic_Button);
}

void busy(engine::Node* parent, int z, int tag) {
    if (Loading* overlay = Loading::create(false, kOverlayDelay)) parent->addChild(overlay, z, tag);
}

void unbusy(engine::Node* parent, int tag) {
    if (engine::Node* overlay = parent->getChildByTag(tag)) overlay->removeFromParent();
}

// `owner` must be the object the handler captures, because its removeNetresquest(this) is what
// drops the request when it goes.
void send(engine::Ref* owner, int type, const std::string& tag, const FeedbackRules::Form& form, Handler handler) {
    ZQMData* data = ZQMData::getInstance();
    ZQNetWorking::link_post(owner, FeedbackRules::kPage, FeedbackRules::body(type, data->userCode, data->md5key(), form),
                            tag, std::move(handler));
}

} // namespace FeedbackNet

namespace FeedbackRules {

std::string body(int type, const std::string& userCode, const std::string& md5, const Form& form) {
    FormBody body;
    // Key order depends on the type. Type 2 with button 1 gives userCode, type=2, buttonType=1,
    // md5; types 3, 4 and 5 stop at userCode and type before the signature and ignore the form.
    if (type == 1 || type == 6) {
        body.add("type", type).add("userCode", userCode).add("userName", form.userName)
            .add("feedbackSubject", form.subject).add("content", form.content);
    } else {
        body.add("userCode", userCode).add("type", type);
        if (type == 2) body.add("buttonType", form.button == 1 ? "1" : "0");
    }
    body.add("md5", md5);
    return body.str();
}

std::vector<int> shuffled(int n, const std::function<int(int)>& random) {
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(i);
    // With n = 4, p runs over 1 and 2. If random(2) and random(3) both give 0, {0,1,2,3} becomes
    // {1,0,2,3} and then {2,0,1,3}; 3 never moves. For n of 2 or less nothing is swapped.
    for (int p = 1; p + 1 < n; ++p) std::swap(order[p], order[random(p + 1)]);
    return order;
}

const rapidjson::Value& params(const rapidjson::Value& reply) {
    // Callers take GetArray() of the result, so they first make sure the reply is an object or an
    // array.
    return reply.IsArray() ? reply : ReplyRead::httpParam(reply);
}

bool check(const std::vector<Reason>& reasons, const std::string& otherText) {
    // Walking backwards lets the last selected entry decide at once: a selected plain reason
    // followed by a selected "other" with the text "s" gives false. With nothing selected the
    // answer is false.
    for (auto it = reasons.rbegin(); it != reasons.rend(); ++it) {
        if (!it->selected) continue;
        if (!it->other) return true;
        return !otherText.empty() && otherText != "s";
    }
    return false;
}

} // namespace FeedbackRules

// The flag drops on construction, so it stays down even if init then fails.
feedbackRate::feedbackRate() { ZQMData::getInstance()->firstFeedback = false; }

feedbackRate::~feedbackRate() { ZQNetWorking::removeNetresquest(this); }

void feedbackRate::onExit() {
    // Needed besides the destructor: a RefPtr can keep the dialog alive after it has left the
    // stage, and a late reply must not act on it.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

bool feedbackRate::openRate() {
    if (!ZQShowLayer::init()) return false;
    FeedbackNet::busy(this, kOverlayZ, kAmountTag);
    FeedbackNet::send(this, 3, kChoiceRequestTag, {},
         [this](engine::HttpClient* c, engine::HttpResponse* r) { getMoneyHttpResponse(c, r); });
    return true;
}

bool feedbackRate::buildLayout() {
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    layout_ = layout;
    addChild(layout);
    AppStatistics::send(kEventOpen, "");
    // Closing counts as a choice too: five stars links 1, four stars 0 and the close button 2.
    onRelease(layout, "starts_five", [this] {
        AppStatistics::send(kEventFive, "");
        link(1);
    });
    onRelease(layout, "starts_four", [this] {
        AppStatistics::send(kEventFour, "");
        link(0);
    });
    if (engine::Widget* close = SocialNodes::widget(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref* s) { onCloseBtn(s); });
    SocialNodes::setText(layout, "_feedMoney_", amount_);
    return true;
}

void feedbackRate::getMoneyHttpResponse(engine::HttpClient*, engine::HttpResponse* response) {
    FeedbackNet::unbusy(this, kAmountTag);
    rapidjson::Document reply;
    if (response && response->isSucceed() && ReplyRead::parse(reply, response->getResponseData()) && (reply.IsObject() || reply.IsArray())) {
        // Each element with feedMoney overwrites the one before, so the last one wins.
        for (const auto& element : FeedbackRules::params(reply).GetArray())
            if (element.IsObject() && ReplyRead::has(element, "feedMoney"))
                amount_ = ReplyRead::getText(element, "feedMoney");
    }
    // Runs after a failure too, with amount_ unchanged; feedbackdialog loads its scene only from
    // here.
    amountArrived();
}

void feedbackRate::link(int button) {
    // One choice per dialog: the queue behind it goes on once.
    if (getChildByTag(kChoiceTag)) return;
    FeedbackNet::busy(this, kOverlayZ, kChoiceTag);
    FeedbackRules::Form form;
    form.button = button;
    // Close (2) goes out as type 4, without a buttonType; 1 and 0 go out as type 2 with that
    // number as buttonType.
    FeedbackNet::send(this, button == 2 ? 4 : 2, kChoiceRequestTag, form,
         [this, button](engine::HttpClient* c, engine::HttpResponse* r) { onHttpRequestCompleted(c, r, button); });
}

void feedbackRate::onCloseBtn(engine::Ref*) { link(2); }

void feedbackRate::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response, int button) {
    FeedbackNet::unbusy(this, kChoiceTag);
    _LoadScene();
    rapidjson::Document reply;
    if (response && response->isSucceed()) {
        if (ReplyRead::parse(reply, response->getResponseData()) && (reply.IsObject() || reply.IsArray())) {
            for (const auto& element : FeedbackRules::params(reply).GetArray())
                if (element.IsObject() && ReplyRead::has(element, "TotalMoney"))
                    ZQMData::getInstance()->updateMoney(ReplyRead::getInt(element, "TotalMoney"));
        }
    } else {
        ZQNetWorking::reportFailure(response, screenName());
    }
    // Outside both branches, so a failed post still moves the player on.
    jump(button);
}

void feedbackRate::jump(int button) {
    // onClose may drop the last other reference to this dialog; `hold` keeps it alive until the
    // call ends.
    engine::RefPtr<feedbackRate> hold(this);
    if (button == 0) {
        // Read before onClose, which can detach the dialog; the book joins the same parent at the
        // same z.
        engine::Node* parent = getParent();
        auto* book = new feedbackBook();
        if (book->init()) {
            book->autorelease();
            if (parent) parent->addChild(book, getLocalZOrder());
        } else {
            book->release();
        }
    } else if (button == 1) {
        ZQPlatform::rateus();
    }
    onClose(this);
}

feedbackIndex* feedbackIndex::create() {
    auto* index = new feedbackIndex();
    if (!index->init()) {
        index->release();
        return nullptr;
    }
    index->autorelease();
    return index;
}

bool feedbackIndex::init() {
    if (!openRate()) return false;
    // Its layout shows at once; only the amount waits for the reply.
    _LoadScene();
    return true;
}

// Posting from the destructor covers every way the dialog can end, including a failed init, where
// create() releases it.
feedbackIndex::~feedbackIndex() { ZQNotification::post("N_SLOTFINISHCALLBACK"); }

void feedbackIndex::_Load() {
    amount_.clear();
    buildLayout();
}

void feedbackIndex::amountArrived() {
    // layout_ stays null when the layout did not load, and the amount then has nowhere to go.
    if (layout_) SocialNodes::setText(layout_, "_feedMoney_", amount_);
}

void feedbackIndex::startCallBack_right(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == TouchType::Began) click();
    else if (type == TouchType::Ended) link(1);
}

void feedbackIndex::startCallBack_lift(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == TouchType::Began) click();
    else if (type == TouchType::Ended) link(0);
}

bool feedbackdialog::init() { return openRate(); }

feedbackdialog::~feedbackdialog() = default;

void feedbackdialog::_Load() { buildLayout(); }

void feedbackdialog::amountArrived() { _LoadScene(); }

void feedbackdialog::YesCallback(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == TouchType::Began) click();
    else if (type == TouchType::Ended) link(1);
}

void feedbackdialog::NoCallback(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type == TouchType::Began) click();
    else if (type == TouchType::Ended) link(0);
}

bool feedbackBook::init() {
    if (!ZQShowLayer::init()) return false;
    _LoadScene();
    return true;
}

void feedbackBook::_Load() {
    AppStatistics::send(kEventOpen, "");
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return;
    addChild(layout);
    // onRelease has already played the click, so the callbacks receive Ended and play nothing
    // themselves.
    onRelease(layout, "_emailUS_", [this] { EmailCallback(this, TouchType::Ended); });
    onRelease(layout, "_later_", [this] { LaterCallback(this, TouchType::Ended); });
}

void feedbackBook::EmailCallback(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type != TouchType::Ended) return;
    AppStatistics::send(kEventEmail, "");
    engine::RefPtr<feedbackBook> hold(this);
    // The form is added while this popup still has its parent. If make() returns null, the popup
    // closes all the same.
    if (engine::Node* parent = getParent())
        if (engine::Node* form = feedback_itemselect::make()) parent->addChild(form, getLocalZOrder());
    onClose(this);
}

void feedbackBook::LaterCallback(engine::Ref*, engine::Widget::TouchEventType type) {
    if (type != TouchType::Ended) return;
    AppStatistics::send(kEventLater, "");
    onClose(this);
}
