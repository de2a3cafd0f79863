/*
 * Answers exchanges from rules or direct calls, with no thread of its own. records_ and slots_
 * grow together, and one index names the same exchange in both. submit picks an answer, start
 * marks the exchange as running, and settle completes it or leaves a delayed answer to tick, which
 * is posted again while answers are pending. Finishing a queued exchange starts the next, so
 * settle and startNextQueued can call each other in turn.
 */
#include "engine/net/ScriptedHttpTransport.h"

#include "engine/core/Clock.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

ScriptedHttpTransport::Answer ScriptedHttpTransport::reply(long status, std::string body, double delaySeconds) {
    Answer a;
    a.kind = Answer::Kind::Reply;
    a.status = status;
    a.body = std::move(body);
    a.delaySeconds = delaySeconds;
    return a;
}

ScriptedHttpTransport::Answer ScriptedHttpTransport::failure(std::string error, double delaySeconds) {
    Answer a;
    a.kind = Answer::Kind::Fail;
    a.error = std::move(error);
    a.delaySeconds = delaySeconds;
    return a;
}

// A default Answer has kind Hold, so the exchange stays unfinished until respond or fail is
// called.
ScriptedHttpTransport::Answer ScriptedHttpTransport::hold() { return Answer{}; }

std::shared_ptr<ScriptedHttpTransport> ScriptedHttpTransport::make() {
    // The constructor is private, which rules out make_shared; shared ownership is needed because
    // schedulePoll calls shared_from_this.
    return std::shared_ptr<ScriptedHttpTransport>(new ScriptedHttpTransport());
}

void ScriptedHttpTransport::when(const std::string& urlPart, Answer answer) {
    rules_.emplace_back(urlPart, std::move(answer));
}

void ScriptedHttpTransport::submit(HttpExchange exchange, Done done) {
    // After shutdown an exchange is neither recorded nor answered.
    if (down_) return;
    size_t index = records_.size();
    records_.push_back({exchange, false, false});
    Slot slot;
    slot.done = std::move(done);
    for (const auto& [part, answer] : rules_) {
        if (exchange.url.find(part) != std::string::npos) {
            if (answer.kind != Answer::Kind::Hold) {
                slot.hasAnswer = true;
                slot.answer = answer;
            }
            // A matching hold rule ends the search too, so it shields its addresses from wider
            // rules added later.
            break;
        }
    }
    slots_.push_back(std::move(slot));
    if (exchange.immediate) start(index);
    else startNextQueued();
}

void ScriptedHttpTransport::startNextQueued() {
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& r = records_[i];
        if (r.exchange.immediate || r.finished) continue;
        // If the oldest unfinished exchange is already running, nothing starts. With exchange 0
        // held and 1 answered early, 1 waits until 0 finishes.
        if (!r.started) start(i);
        return; // the oldest unfinished queued exchange holds the worker
    }
}

void ScriptedHttpTransport::start(size_t index) {
    records_[index].started = true;
    Slot& slot = slots_[index];
    if (slot.hasAnswer) settle(index, slot.answer);
}

void ScriptedHttpTransport::settle(size_t index, Answer answer) {
    Slot& slot = slots_[index];
    slot.hasAnswer = true;
    slot.answer = std::move(answer);
    // The answer is stored, and start calls settle again with it when the turn comes.
    if (!records_[index].started) return; // waits for its turn in the queue
    slot.dueAt = Clock::monotonicSeconds() + slot.answer.delaySeconds;
    if (slot.answer.delaySeconds > 0) {
        schedulePoll();
        return;
    }
    // Set before done runs, so a respond or fail for this exchange from inside the callback
    // returns false.
    records_[index].finished = true;
    HttpResult result;
    if (slot.answer.kind == Answer::Kind::Reply) {
        result.completed = true;
        result.status = slot.answer.status;
        result.body.assign(slot.answer.body.begin(), slot.answer.body.end());
    } else {
        result.error = slot.answer.error.empty() ? std::string("scripted failure") : slot.answer.error;
    }
    result.elapsedSeconds = slot.answer.delaySeconds;
    // Moved out because done may submit another exchange and grow slots_, which would leave `slot`
    // dangling. After the call only the index is used.
    Done done = std::move(slot.done);
    // shutdown clears the stored callbacks, so done can be null when a callback shut the transport
    // down and the next queued exchange is then settled.
    if (done) done(std::move(result));
    if (!records_[index].exchange.immediate) startNextQueued();
}

bool ScriptedHttpTransport::respond(size_t index, long status, std::string body) {
    if (down_ || index >= records_.size() || records_[index].finished) return false;
    // If a delayed answer is pending on a started exchange, this one replaces it and finishes the
    // exchange at once.
    settle(index, reply(status, std::move(body)));
    return true;
}

bool ScriptedHttpTransport::fail(size_t index, std::string error) {
    if (down_ || index >= records_.size() || records_[index].finished) return false;
    settle(index, failure(std::move(error)));
    return true;
}

std::vector<size_t> ScriptedHttpTransport::waiting() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < records_.size(); ++i)
        if (!records_[i].finished) out.push_back(i);
    return out;
}

void ScriptedHttpTransport::tick() {
    // Cleared first, so that this pass can schedule the next one.
    polling_ = false;
    if (down_) return;
    double now = Clock::monotonicSeconds();
    bool more = false;
    for (size_t i = 0; i < records_.size(); ++i) {
        Slot& slot = slots_[i];
        if (records_[i].finished || !records_[i].started || !slot.hasAnswer || slot.answer.delaySeconds <= 0) continue;
        // The small margin absorbs rounding: a due time computed as 0.1 + 0.2 lies slightly above
        // 0.3, yet counts as due at 0.3.
        if (now + 1e-9 >= slot.dueAt) {
            Answer a = slot.answer;
            double delay = a.delaySeconds;
            // With a zero delay settle finishes the exchange instead of scheduling another poll.
            a.delaySeconds = 0;
            settle(i, std::move(a));
            // Indexed afresh, since the callback inside settle may have moved the slots.
            slots_[i].answer.delaySeconds = delay;
        } else {
            more = true;
        }
    }
    if (more) schedulePoll();
}

void ScriptedHttpTransport::schedulePoll() {
    if (polling_) return;
    polling_ = true;
    // A weak pointer, so a posted poll does not keep the transport alive.
    std::weak_ptr<ScriptedHttpTransport> self = shared_from_this();
    MainThreadQueue::instance().post([self] {
        if (auto t = self.lock()) t->tick();
    });
}

void ScriptedHttpTransport::shutdown() {
    down_ = true;
    for (auto& s : slots_) s.done = nullptr;
}

} // namespace engine
