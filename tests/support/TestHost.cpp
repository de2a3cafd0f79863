/*
 * Plays the host side of the bridge in tests: it registers every method of the host activity table
 * under one class name, records each call and returns a prepared result. A call goes through
 * onCall, which logs it and then either runs a handler or gives back a fixed answer. Arguments
 * marked secret are logged only as a hash and a marker text. One mutex guards the log, answers,
 * handlers and marks, since calls may arrive from other threads.
 */
#include "tests/support/TestHost.h"

#include <sstream>
#include <thread>

#include "engine/host/HostMethods.h"

namespace {
// The prefix keeps types apart: the text 5 is hashed as T5 and the number 5 as I5.
size_t fingerprintOf(const engine::HostArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return std::hash<std::string>{}("T" + *s);
    return std::hash<std::string>{}("I" + std::to_string(std::get<int>(a)));
}
} // namespace

// An index out of range and a number both give an empty text, just like an argument that really is
// empty. A masked argument gives the marker text.
std::string HostCall::text(size_t i) const {
    if (i >= args.size()) return {};
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return {};
}

// Gives 0 for a missing or non-integer argument. A masked number also reads as 0, because the log
// holds a text in its place.
int HostCall::integer(size_t i) const {
    if (i >= args.size()) return 0;
    if (auto* n = std::get_if<int>(&args[i])) return *n;
    return 0;
}

// The way to check a masked argument: its value is not kept, so the hashes are compared. The one
// range check serves all three lists, which onCall builds with equal length.
bool HostCall::argEquals(size_t i, const engine::HostArg& expected) const {
    if (i >= args.size()) return false;
    if (secret[i]) return fingerprints[i] == fingerprintOf(expected);
    return args[i] == expected;
}

TestHost::TestHost(std::string cls) : cls_(std::move(cls)) {
    for (const auto& m : engine::kHostActivityMethods) {
        std::string name = m.name;
        std::string sig = m.signature;
        // The callback holds this, so the registrations must not outlive the object; the
        // destructor removes them.
        engine::HostBridge::registerMethod(cls_, name, sig,
                                           [this, name, sig](const engine::HostArgs& args) {
                                               return onCall(name, sig, args);
                                           });
    }
}

TestHost::~TestHost() {
    for (const auto& m : engine::kHostActivityMethods) engine::HostBridge::removeMethod(cls_, m.name, m.signature);
}

void TestHost::answer(const std::string& name, engine::HostValue value) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[name] = std::move(value);
}

void TestHost::handle(const std::string& name, std::function<engine::HostValue(const engine::HostArgs&)> handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[name] = std::move(handler);
}

// Only unregisters the method; its answer, handler and logged calls stay. A name without a known
// signature is ignored.
void TestHost::remove(const std::string& name) {
    const char* sig = engine::hostMethodSignature(name.c_str());
    if (sig) engine::HostBridge::removeMethod(cls_, name, sig);
}

// Affects calls logged from now on. Earlier entries keep their plain arguments, so mark before the
// call is made.
void TestHost::markSecret(const std::string& name, size_t argIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    secrets_[name].insert(argIndex);
}

// A handler takes precedence over a fixed answer, and with neither the result is a default
// HostValue. The handler receives the real arguments even when the log masks them.
engine::HostValue TestHost::onCall(const std::string& name, const std::string& signature,
                                   const engine::HostArgs& args) {
    std::function<engine::HostValue(const engine::HostArgs&)> handler;
    engine::HostValue value;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        HostCall call{cls_, name, signature, args, std::vector<bool>(args.size(), false),
                      std::vector<size_t>(args.size(), 0)};
        auto secret = secrets_.find(name);
        for (size_t i = 0; i < args.size(); ++i) {
            if (secret != secrets_.end() && secret->second.count(i)) {
                call.secret[i] = true;
                call.fingerprints[i] = fingerprintOf(args[i]);
                call.args[i] = std::string("<secret>");
            }
        }
        calls_.push_back(std::move(call));
        auto h = handlers_.find(name);
        if (h != handlers_.end()) handler = h->second;
        auto a = answers_.find(name);
        if (a != answers_.end()) value = a->second;
    }
    // Runs after the lock is released, so a handler may itself use this object; locking the same
    // std::mutex twice on one thread would be undefined.
    if (handler) return handler(args);
    return value;
}

// Returns a copy, so the caller can read it without the lock while further calls are logged.
std::vector<HostCall> TestHost::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<HostCall> TestHost::callsTo(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const auto& c : calls_)
        if (c.name == name) out.push_back(c);
    return out;
}

// Takes no lock of its own, because callsTo already does.
size_t TestHost::countOf(const std::string& name) const { return callsTo(name).size(); }

std::string TestHost::readableLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream out;
    for (const auto& c : calls_) {
        out << c.cls << '.' << c.name << c.signature << '(';
        for (size_t i = 0; i < c.args.size(); ++i) {
            if (i) out << ", ";
            if (auto* s = std::get_if<std::string>(&c.args[i])) {
                // A masked argument is printed without quotes, which tells it from an ordinary
                // text with the same content.
                out << (c.secret[i] ? *s : '"' + *s + '"');
            } else {
                out << std::get<int>(c.args[i]);
            }
        }
        out << ")\n";
    }
    return out.str();
}

// Empties the log only; answers, handlers and secret marks remain in force.
void TestHost::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void TestHost::callNativeFromHostThread(const std::string& name, const engine::HostArgs& args) {
    // Capturing by reference is fine because join keeps this frame alive until the thread ends.
    // The caller is blocked meanwhile, so the native method must not wait for the calling thread.
    std::thread host([&] { engine::HostBridge::invokeNative(name, args); });
    host.join();
}

std::string TestHost::callNativeTextFromHostThread(const std::string& name, const engine::HostArgs& args) {
    std::string out;
    std::thread host([&] { out = engine::HostBridge::invokeNativeText(name, args); });
    // The result is read only after join, which makes the other thread's write to out visible
    // here.
    host.join();
    return out;
}
