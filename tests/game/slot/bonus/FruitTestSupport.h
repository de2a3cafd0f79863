/*
 * Shared fixture and reply builders for tests that play the bonus wheel without a real server. The
 * builders produce the JSON a scripted transport hands back, and the fixture installs that
 * transport before it puts a scene on screen. A test opens a wheel, answers or fails its newest
 * request, lets virtual time pass, then reads labels, dialogs and the recorded notifications. A
 * wheel must have sent a request before a test can answer or fail one. The recorder keeps
 * everything posted during a test, so a test that plays several rounds clears it between them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/input/InputSimulator.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/NotificationCenter.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/slot/bonus/Fruit.h"
#include "game/slot/bonus/Fruit_End.h"
#include "engine/widgets/Text.h"
#include "game/ui/csDialog.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace fruittest {

// Records the wheel's notifications in order, with their objects.
class Notices : public engine::Ref {
public:
    // Registers one observer per name. The name is copied into a std::string that the lambda owns,
    // so an entry still carries the right name long after the loop variable has moved on.
    Notices() {
        for (const char* n : {"N_SLOTFINISHCALLBACK", "N_SETMONEY", "N_SETTIME", "N_SHOWAD", "N_TOFURIT",
                              "N_FRUITAGAIN"}) {
            std::string name = n;
            ZQNotification::add(this, [this, name](engine::Ref* o) {
                std::string entry = name;
                // The payload becomes part of the entry: a boxed 5 sent with N_SETTIME is stored
                // as "N_SETTIME 5", and a boxed true adds " true". A post without a boxed int or
                // bool is stored as the bare name.
                if (auto* i = dynamic_cast<engine::BoxedInt*>(o)) entry += " " + std::to_string(i->getValue());
                if (auto* b = dynamic_cast<engine::BoxedBool*>(o)) entry += b->getValue() ? " true" : " false";
                posts.push_back(entry);
            }, name);
        }
    }
    // The lambdas capture this, so the observers have to leave the center before the object dies;
    // otherwise a later post would write into freed memory.
    ~Notices() override { engine::NotificationCenter::instance().removeAllObservers(this); }
    // Compares whole entries, not prefixes: count("N_SETMONEY") passes over a post stored as
    // "N_SETMONEY 5".
    size_t count(const std::string& entry) const {
        size_t n = 0;
        for (const auto& p : posts) n += p == entry;
        return n;
    }
    std::vector<std::string> posts;
};

// Twelve sectors; every value a string, as the server sends them.
inline std::string sectors() {
    std::string out = "[";
    const char* money[] = {"500", "1000", "2500", "25000", "800", "1500", "3000", "600", "5000", "900", "2000", "700"};
    // The comma goes in front of every sector but the first, which keeps the array valid JSON.
    // Position counts from 0, so sector 0 holds "500" and sector 11 holds "700".
    for (int i = 0; i < 12; ++i)
        out += std::string(i ? "," : "") + R"({"money":")" + money[i] + R"(","area":"0","type":"0","isGot":"0"})";
    return out + "]";
}

// The argument is the inside of one param object, members without their braces. The result is a
// success reply, code "0001", with exactly that one element.
inline std::string reply(const std::string& element) {
    return R"({"code":"0001","msg":"","param":[{)" + element + "}]}";
}

// A slot list as the server sends it, `spins` more after this one.
inline std::string slotList(int spins, const std::string& win = "2500", const std::string& index = "3") {
    // Each raw string closes the quote of the value before it and opens the quote of the next, so
    // win and index are passed bare. The spin count travels as text in isHadRoul: 2 becomes
    // "isHadRoul":"2".
    return reply(R"("result":)" + sectors() + R"(,"totalMoney":"1002500","winMoney":")" + win +
                 R"(","winArrayIndex":")" + index +
                 R"(","getMulti":"2","getMultiSum":"2","friendNum":"0","vipLevelNum":"0","isHadRoul":")" +
                 std::to_string(spins) + R"(")");
}

// Unlike the slot list this one has no isHadRoul; it carries prizeDir and surplusTime instead, and
// its friend and VIP numbers are not zero.
inline std::string lobbyList(const std::string& win = "2500", const std::string& prize = "fruit_099") {
    return reply(R"("result":)" + sectors() + R"(,"totalMoney":"1002500","winMoney":")" + win +
                 R"(","winArrayIndex":"3","getMulti":"2","getMultiSum":"2","friendNum":"1","vipLevelNum":"3",)"
                 R"("prizeDir":")" + prize + R"(","surplusTime":"86400")");
}

class FruitTest : public EngineTest {
protected:
    // The scripted transport goes in before any scene exists, so no request from a wheel can reach
    // a real network. The frame after runWithScene lets the scene start before a test adds nodes
    // to it.
    void SetUp() override {
        EngineTest::SetUp();
        transport = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(transport);
        host = std::make_unique<TestHost>();
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        runFrames(1);
        ZQSound::getInstance()->LoadRecMusic();
        ZQMData::getInstance()->userCode = "100234";
        notices = new Notices;
        // The RefPtr holds its own reference, so this gives up the one that came with new. Without
        // it the reset in TearDown would not destroy the recorder, and its observers would stay
        // registered into the next test.
        notices->release();
    }
    // Undoes SetUp backwards: the recorder unregisters while the engine services still stand, then
    // the host goes, then the base.
    void TearDown() override {
        notices.reset();
        host.reset();
        EngineTest::TearDown();
    }

    // Opens a wheel on the root scene as its hub would (z 4 lobby, z 8 slot).
    Fruit* open(bool lobby, bool flag = false, int level = 1, ZQMData::LevelType type = ZQMData::Multi,
                bool endFly = false) {
        // A lobby wheel overrides level and type with 0 and Main, so those arguments matter for a
        // slot wheel alone. The level is set before create, and setEndFly is called before the
        // wheel joins the scene, so both are in place when it enters.
        ZQMData::getInstance()->setCurrentLevels(lobby ? 0 : level, lobby ? ZQMData::Main : type);
        Fruit* wheel = Fruit::create(lobby, lobby ? "" : "500", lobby ? "" : "25", flag);
        if (!wheel) return nullptr;
        wheel->setEndFly(endFly);
        root->addChild(wheel, lobby ? 4 : 8);
        runFrames(1);
        return wheel;
    }
    // Searches the direct children afresh on each call. Null therefore means the wheel has left
    // the scene, which makes this usable to check that it closed.
    Fruit* wheel() const {
        for (engine::Node* c : root->getChildren())
            if (auto* f = dynamic_cast<Fruit*>(c)) return f;
        return nullptr;
    }
    Fruit_End* end() const {
        for (engine::Node* c : root->getChildren())
            if (auto* f = dynamic_cast<Fruit_End*>(c)) return f;
        return nullptr;
    }
    // Gives positions in the transport's full request list, not the requests themselves. If
    // requests 0 and 2 go to the wheel's page and 1 goes elsewhere, the result is {0, 2}.
    std::vector<size_t> wheelRequests() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < transport->count(); ++i)
            if (transport->at(i).exchange.url.find("roulette.asp") != std::string::npos) out.push_back(i);
        return out;
    }
    // Here n counts wheel requests from 0, not transport entries. Both lookups of n are bounded by
    // at(), so asking for a request that was not sent throws.
    std::string body(size_t n) const { return transport->at(wheelRequests().at(n)).exchange.body; }
    // Answers the latest wheel request.
    void answer(const std::string& text, long status = 200) {
        // A failed ASSERT leaves this helper but not the test that called it; the caller runs on
        // with the failure recorded.
        ASSERT_FALSE(wheelRequests().empty());
        ASSERT_TRUE(transport->respond(wheelRequests().back(), status, text));
        runFrames(2);
    }
    // Takes the newest wheel request, like answer(), but does not check that there is one: at
    // least one must have been sent before the call.
    void failLatest() {
        ASSERT_TRUE(transport->fail(wheelRequests().back(), "connection refused"));
        runFrames(2);
    }
    csDialog* dialogOn(engine::Node* parent) const {
        if (!parent) return nullptr;
        for (engine::Node* c : parent->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) return d;
        return nullptr;
    }
    // Accepts a null dialog: ok then stays null and the assertion reports it, so a missing dialog
    // shows as a test failure and not as a crash.
    void pressOk(csDialog* dialog) {
        engine::Node* ok = dialog ? SlotFunction::seekNodeByName(dialog, "btn_ok") : nullptr;
        ASSERT_NE(ok, nullptr);
        engine::InputSimulator::tapAt(engine::InputSimulator::centreOf(ok));
        runFrames(2);
    }
    static std::string labelText(engine::Node* under, const std::string& name) {
        auto* l = under ? dynamic_cast<engine::LabelWidget*>(SlotFunction::seekNodeByName(under, name)) : nullptr;
        return l ? l->getString() : "<none>";
    }
    // Advances until the step ends, at most `limit` seconds; the time it took.
    double untilStepEnd(double limit) {
        double t = 0;
        // The count covers everything recorded so far, so an earlier step end makes this return 0
        // at once. Time moves in 0.05 s slices, so the result can be up to one slice late; a step
        // that does not end gives a value at or just past the limit.
        while (notices->count("N_SLOTFINISHCALLBACK") == 0 && t < limit) {
            advance(0.05);
            t += 0.05;
        }
        return t;
    }
    size_t events(const std::string& name, const std::string& detail) const {
        size_t n = 0;
        // Counts the calls whose first two arguments both match exactly; further arguments are not
        // looked at.
        for (const auto& c : host->callsTo("appStatistics")) n += c.text(0) == name && c.text(1) == detail;
        return n;
    }

    // Shared with the HTTP client, so the test sees the requests the client sends and can answer
    // them.
    std::shared_ptr<engine::ScriptedHttpTransport> transport;
    std::unique_ptr<TestHost> host;
    GameScene* root = nullptr;
    engine::RefPtr<Notices> notices;
};

} // namespace fruittest
