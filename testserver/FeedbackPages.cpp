/*
 * Answers the feedback page and the notice page from settings and records kept in one State object
 * under one mutex. Both pages check their fault first, and it can replace the normal reply;
 * feedback then sorts requests by type and needs a valid signature before it records anything.
 * Credits are only counted: no server balance changes, and the TotalMoney values are fixed text.
 * The handlers hold a shared pointer, so the object lives at least as long as the server keeps
 * them.
 */
#include "testserver/FeedbackPages.h"

#include <mutex>
#include <set>

#include "testserver/PanelPages.h"

namespace testserver {

struct FeedbackPages::State {
    mutable std::mutex mutex;
    Fault feedbackFault = Fault::None;
    Fault noticeFault = Fault::None;
    bool noLines = false;
    bool noSender = false;
    std::set<std::string> rated;  // accounts credited for a rating
    std::vector<Submission> submissions;
    int credits = 0;
};

namespace {
// What a fault answers instead; false when the page answers as usual.
bool faulted(FeedbackPages::Fault fault, Reply& reply) {
    switch (fault) {
    case FeedbackPages::Fault::None: return false;
    case FeedbackPages::Fault::Refused: reply = Reply::envelope("0009", "Service busy"); return true;
    case FeedbackPages::Fault::NotJson: reply = Reply::raw(200, "<html>busy</html>", "text/html"); return true;
    case FeedbackPages::Fault::Dropped: reply = Reply::dropped(); return true;
    case FeedbackPages::Fault::Silent: return false;  // held by the server before the page runs
    }
    return false;
}
} // namespace

FeedbackPages::FeedbackPages(Server& server) : server_(server), state_(std::make_shared<State>()) {}

std::shared_ptr<FeedbackPages> FeedbackPages::install(Server& server) {
    std::shared_ptr<FeedbackPages> self(new FeedbackPages(server));
    server.setPageHandler("feedback.asp", [self](const Request& r) { return self->feedback(r); });
    server.setPageHandler("notice.asp", [self](const Request& r) { return self->notice(r); });
    return self;
}

// The member pointer `field` chooses which page's fault is stored, so both setters share this
// code. The lock is released before the server is called.
void FeedbackPages::setFault(const char* page, Fault fault, Fault State::*field) {
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        (*state_).*field = fault;
    }
    // Silent is left to the server; any other value passes a default server fault, so that an
    // earlier Silent is not left in force. The testserver:: prefix is needed because inside the
    // class Fault names the nested enum.
    server_.setPageFault(page, fault == Fault::Silent ? testserver::Fault::of(testserver::Fault::Kind::NoAnswer)
                                                      : testserver::Fault{});
}

void FeedbackPages::setFeedbackFault(Fault fault) { setFault("feedback.asp", fault, &State::feedbackFault); }

void FeedbackPages::setNoticeFault(Fault fault) { setFault("notice.asp", fault, &State::noticeFault); }

void FeedbackPages::setNoLines(bool none) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->noLines = none;
}

void FeedbackPages::setNoSender(bool none) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->noSender = none;
}

std::vector<FeedbackPages::Submission> FeedbackPages::submissions() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->submissions;
}

int FeedbackPages::credits() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->credits;
}

Reply FeedbackPages::feedback(const Request& r) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Reply reply;
    if (faulted(state_->feedbackFault, reply)) return reply;
    const std::string type = r.value("type");
    const std::string user = r.value("userCode");
    // Types "3" and "5" change no state, so they are answered without a signature.
    if (type == "3") return Reply::envelope("0001", "", R"([{"feedMoney":"2000"}])");
    if (type == "5")
        return Reply::raw(200,
                          R"([{"result":[{"feedbackSubject":"Choose a subject"},{"feedbackSubject":"Payment"},{"feedbackSubject":"Bug"}]}])",
                          "application/json");
    const bool crediting = type == "1" || type == "2" || type == "4" || type == "6";
    // Tested before the signature, so an unknown type gets "0002" even when it is unsigned.
    if (!crediting) return Reply::envelope("0002", "unknown type");
    // A reward goes to the signed player only.
    if (!PanelPages::signedBy(server_, r)) return Reply::envelope("0005", "signature refused");
    if (type == "2" || type == "4") {
        // insert reports true only for a new account, and both types share the set: a "2" and then
        // a "4" from one account leave credits at 1, with the same reply to both.
        if (state_->rated.insert(user).second) ++state_->credits;
        return Reply::raw(200, R"([{"TotalMoney":"127000"}])", "application/json");
    }
    // std::stoi cannot throw here, because only "1" and "6" get this far. Repeats are kept as
    // separate entries.
    state_->submissions.push_back({std::stoi(type), user, r.value("userName"), r.value("feedbackSubject"), r.value("content")});
    return Reply::envelope("0001", "Thank you for your feedback.", R"([{"TotalMoney":"129000"}])");
}

Reply FeedbackPages::notice(const Request& r) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Reply reply;
    if (faulted(state_->noticeFault, reply)) return reply;
    // Another "bigType" still gets the success code, with an empty list.
    if (r.value("bigType") != "2" || state_->noLines) return Reply::envelope("0001", "", "[]");
    // The fragment carries its own trailing comma, so the object stays valid JSON with or without
    // it.
    const std::string sender = state_->noSender ? "" : R"("serverName":"Service",)";
    return Reply::envelope("0001", "",
                           R"([{"CustServNotice":[{)" + sender + R"("message":"Welcome to the lobby!"}],)"
                           R"("guide":[{"gameN":"Hold SPIN for one second to auto-spin."}]}])");
}

} // namespace testserver
