#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"

// One call the game made into the host. Arguments marked secret are not kept:
// their slot holds "<secret>" and only a fingerprint remains for comparison.
struct HostCall {
    std::string cls;
    std::string name;
    std::string signature;
    engine::HostArgs args;
    std::vector<bool> secret;
    std::vector<size_t> fingerprints;

    std::string text(size_t i) const;  // "" when not text
    int integer(size_t i) const;       // 0 when not an integer
    // Compares argument i with `expected`, secret or not.
    bool argEquals(size_t i, const engine::HostArg& expected) const;
};

// A host for tests: fills the bridge with every method of the host activity's
// interface, records each call, and answers what the test says (empty text, 0
// or false until told otherwise). Any method can be removed to play a host that
// lacks it. Natives are invoked from a thread of the host's own.
// Construct it after the engine reset (in the test body, or in SetUp after
// EngineTest::SetUp): the reset empties the bridge's registry.
class TestHost {
public:
    explicit TestHost(std::string cls = engine::kHostActivityClass);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    void answer(const std::string& name, engine::HostValue value);
    void handle(const std::string& name, std::function<engine::HostValue(const engine::HostArgs&)> handler);
    void remove(const std::string& name);
    void markSecret(const std::string& name, size_t argIndex);

    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsTo(const std::string& name) const;
    size_t countOf(const std::string& name) const;
    // One line per call, secret arguments redacted.
    std::string readableLog() const;
    void clearCalls();

    // Calls a native entry from a thread of the host's own and waits for that
    // call to return (the entry's work itself waits for the main thread).
    void callNativeFromHostThread(const std::string& name, const engine::HostArgs& args = {});
    std::string callNativeTextFromHostThread(const std::string& name, const engine::HostArgs& args = {});

private:
    engine::HostValue onCall(const std::string& name, const std::string& signature, const engine::HostArgs& args);

    std::string cls_;
    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::map<std::string, engine::HostValue> answers_;
    std::map<std::string, std::function<engine::HostValue(const engine::HostArgs&)>> handlers_;
    std::map<std::string, std::set<size_t>> secrets_;
};
