#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine {

// A transport for unit tests: no thread, no socket. It records every exchange
// and answers exactly as the test says, on the main thread. Queued exchanges
// behave like the real queue: one starts only when the one before it finished,
// so an answer given early to a later one waits for its turn. Delays count in
// virtual time (the engine clock) from the exchange's start.
class ScriptedHttpTransport : public HttpTransport, public std::enable_shared_from_this<ScriptedHttpTransport> {
public:
    struct Answer {
        enum class Kind { Reply, Fail, Hold };
        Kind kind = Kind::Hold;
        long status = 200;
        std::string body;
        std::string error;
        double delaySeconds = 0;
    };
    static Answer reply(long status, std::string body, double delaySeconds = 0);
    static Answer failure(std::string error, double delaySeconds = 0);
    static Answer hold();

    struct Record {
        HttpExchange exchange;
        bool started = false;
        bool finished = false;
    };

    static std::shared_ptr<ScriptedHttpTransport> make();

    // Exchanges whose URL contains `urlPart` get `answer` (first matching rule
    // wins, in the order added). Without a rule an exchange is held.
    void when(const std::string& urlPart, Answer answer);
    void clearRules() { rules_.clear(); }

    // Answers exchange `index` (in submission order) now, or at its start.
    bool respond(size_t index, long status, std::string body);
    bool fail(size_t index, std::string error);

    size_t count() const { return records_.size(); }
    const Record& at(size_t index) const { return records_.at(index); }
    const std::vector<Record>& records() const { return records_; }
    // Indexes of exchanges not yet answered.
    std::vector<size_t> waiting() const;

    void submit(HttpExchange exchange, Done done) override;
    void shutdown() override;

private:
    struct Slot {
        Done done;
        bool hasAnswer = false;
        Answer answer;
        double dueAt = 0;      // virtual seconds; valid once started and answered
    };
    ScriptedHttpTransport() = default;
    void startNextQueued();
    void start(size_t index);
    void settle(size_t index, Answer answer);
    void tick();
    void schedulePoll();

    std::vector<std::pair<std::string, Answer>> rules_;
    std::vector<Record> records_;
    std::vector<Slot> slots_;
    bool polling_ = false;
    bool down_ = false;
};

} // namespace engine
