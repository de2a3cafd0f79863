/*
 * Runs a ticker as a loop around one queue of lines. Entering the screen calls next(), which shows
 * the front line or, with the queue empty, posts a request whose reply fills it. The action
 * sequence in runlabel() ends in restart(), which drops the shown line and calls next() again.
 * Failed or empty replies go through failedAttempt(), which keeps the loop alive by requesting
 * again at once or after a pause.
 */
#include "game/lobby/ZQNotice.h"

#include <rapidjson/document.h>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"

namespace {
constexpr const char* kTag = "gamenotice";
constexpr const char* kFont = "fonts/arial.ttf";
constexpr float kLineHeight = 35;
constexpr float kSlideIn = 1.0f, kOvershoot = 0.3f, kSettle = 0.045f, kRest = 3.0f;
constexpr float kExitSpeed = 100;
constexpr int kRetriesInARow = 2;
} // namespace

namespace NoticeRules {

// A body that parses but is no object or carries a failure code still returns true with nothing
// added, so the caller must also check for an empty queue. Entries of the wrong type are skipped
// one by one and the rest of the reply is kept.
bool readLines(const std::string& body, std::deque<Line>& lines) {
    rapidjson::Document reply;
    if (!ReplyRead::parse(reply, body)) return false;
    if (!reply.IsObject() || !ReplyRead::isSuccess(reply)) return true;
    for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
        if (!element.IsObject()) continue;
        for (const auto& notice : ReplyRead::getArray(element, "CustServNotice").GetArray()) {
            // A notice without its message adds nothing; the sender travels with its line.
            if (!notice.IsObject() || !ReplyRead::has(notice, "message")) continue;
            lines.emplace_back(ReplyRead::getText(notice, "serverName"), ReplyRead::getText(notice, "message"));
        }
        for (const auto& hint : ReplyRead::getArray(element, "guide").GetArray()) {
            if (!hint.IsObject() || !ReplyRead::has(hint, "gameN")) continue;
            lines.emplace_back(std::string(), ReplyRead::getText(hint, "gameN"));
        }
    }
    return true;
}

// Takes the count before this failure: 0 gives {0, 1}, 1 gives {0, 2}, and 2 gives {20, 0}, so the
// count starts afresh after the pause.
Retry afterFailure(int attempts) {
    if (attempts < kRetriesInARow) return {0.0f, attempts + 1};
    return {ZQNotice::kPause, 0};
}

float lineSeconds(float lineWidth) { return kSlideIn + kOvershoot + kSettle + kRest + lineWidth / kExitSpeed; }

} // namespace NoticeRules

ZQNotice* ZQNotice::create(int fontSize) {
    auto* notice = new ZQNotice();
    if (!notice->init()) {
        notice->release();
        return nullptr;
    }
    // The size may be set after init() because the labels are built with the first line; labels
    // that exist keep the size they were made with.
    notice->setFontSize(fontSize);
    notice->autorelease();
    return notice;
}

// The reply callback captures a bare this, so pending requests must be dropped before the object
// goes.
ZQNotice::~ZQNotice() { ZQNetWorking::removeNetresquest(this); }

bool ZQNotice::init() {
    lines_.clear();
    return engine::Layout::init();
}

void ZQNotice::setSize(const engine::Size& size) {
    engine::Layout::setSize(size);
    if (engine::Node* line = getChildByTag(kLineTag)) line->setPositionY(size.height * 0.5f);
}

void ZQNotice::onEnter() { engine::Layout::onEnter(); }

void ZQNotice::onEnterTransitionDidFinish() {
    engine::Layout::onEnterTransitionDidFinish();
    next();
}

void ZQNotice::onExit() { engine::Layout::onExit(); }

void ZQNotice::link() {
    FormBody body;
    body.add("bigType", 2);
    ZQNetWorking::link_post(this, kPage, body.str(), kTag,
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onHttpRequestCompleted(c, r); });
}

void ZQNotice::Timeupdate(float) { link(); }

void ZQNotice::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    if (!response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "ZQNotice");
        return failedAttempt();
    }
    const std::vector<char>& data = response->getResponseData();
    // A body that does not parse leaves the queue as it was, because readLines() returns before it
    // appends.
    if (!NoticeRules::readLines(std::string(data.begin(), data.end()), lines_)) return failedAttempt();
    // A good reply without lines counts as a failure too; otherwise next() would request again at
    // once, without end.
    if (lines_.empty()) return failedAttempt();
    attempts_ = 0;
    next();
}

void ZQNotice::failedAttempt() {
    const NoticeRules::Retry retry = NoticeRules::afterFailure(attempts_);
    attempts_ = retry.attempts;
    if (retry.delay <= 0) return link();
    scheduleOnce([this](float dt) { Timeupdate(dt); }, retry.delay, "notice_retry");
}

void ZQNotice::next() {
    if (lines_.empty()) link();
    else runlabel();
}

void ZQNotice::runlabel() {
    if (lines_.empty()) return;
    const NoticeRules::Line& shown = lines_.front();
    const std::string sender = shown.first.empty() ? std::string() : shown.first + ": ";
    // The line and its two labels are built once and then reused with new text, so colours,
    // anchors and tags are set here only.
    if (!line_) {
        line_ = engine::Layout::create();
        line_->setTag(kLineTag);
        line_->setAnchorPoint({0, 0.5f});
        line_->setIgnoreAnchorPointForPosition(false);
        addChild(line_);
        sender_ = engine::Label::createWithSystemFont(sender, kFont, static_cast<float>(fontSize_));
        sender_->setTextColor({255, 0, 0, 255});
        sender_->setAnchorPoint({0, 0.5f});
        sender_->setPosition(0, 0);
        line_->addChild(sender_);
        message_ = engine::Label::createWithSystemFont(shown.second, kFont, static_cast<float>(fontSize_));
        message_->setTextColor({255, 255, 255, 255});
        message_->setAnchorPoint({0, 0.5f});
        line_->addChild(message_);
    } else {
        sender_->setString(sender);
        message_->setString(shown.second);
    }
    const float senderWidth = sender_->getContentSize().width;
    message_->setPosition(senderWidth, 0);
    const float width = senderWidth + message_->getContentSize().width;
    line_->setContentSize({width, kLineHeight});
    // A sequence still running would call restart() as well and drop a second line, so it is
    // stopped before the new one starts.
    line_->stopAllActions();
    line_->setPosition(getContentSize().width, getContentSize().height * 0.5f);
    line_->runAction(engine::Sequence::create({
        engine::Ease::in(engine::Move::to(kSlideIn, {0, getContentSize().height * 0.5f}), 12),
        engine::Ease::out(engine::Move::by(kOvershoot, {25, 0}), 4),
        engine::Ease::out(engine::Move::by(kSettle, {-5, 0}), 4),
        engine::Delay::create(kRest),
        engine::Move::by(width / kExitSpeed, {-(width + 20), 0}),
        engine::Call::create([this] { restart(); }),
    }));
}

// The line leaves the queue after its exit, not when it is first shown, so a ticker that enters
// again midway starts with the same line.
void ZQNotice::restart() {
    if (!lines_.empty()) lines_.pop_front();
    next();
}
