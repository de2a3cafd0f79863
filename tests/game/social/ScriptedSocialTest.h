/*
 * Runs social popups against a transport that holds every request until the test settles it. SetUp
 * puts the transport in place before the root scene runs, so the scene cannot send anything past
 * it. A test then adds a popup under root, finds its requests by a piece of their URL, and answers
 * or fails one; the frames run after that let the popup act on the outcome. All the request
 * helpers read the same exchange list, so the indexes they return stay usable with http->at().
 */
#pragma once
// The start of the social popups' scene tests: a root scene, a test host and
// a scripted HTTP transport, the signed-in player "100234" with 1,000 chips.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/widgets/Text.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/ui/csDialog.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

// A reply envelope.
inline std::string envelope(const std::string& code, const std::string& param = "[]", const std::string& msg = "m") {
    // param goes in raw and has to be JSON already, while code and msg are put in quotes without
    // escaping. envelope("0001") gives {"code":"0001","msg":"m","param":[]}.
    return R"({"code":")" + code + R"(","msg":")" + msg + R"(","param":)" + param + "}";
}

class ScriptedSocialTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        http = engine::ScriptedHttpTransport::make();
        engine::HttpClient::getInstance()->setTransport(http);
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
        ZQMData* data = ZQMData::getInstance();
        data->userCode = "100234";
        data->userName = "player";
        data->headCode = "1";
        data->money = 1000;
        runFrames(1);
    }
    void TearDown() override {
        host.reset();
        EngineTest::TearDown();
    }

    // Exchanges whose URL holds `part`, all or only those still waiting.
    std::vector<size_t> sent(const std::string& part) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < http->count(); ++i)
            if (http->at(i).exchange.url.find(part) != std::string::npos) out.push_back(i);
        return out;
    }
    std::vector<size_t> waiting(const std::string& part) const {
        std::vector<size_t> out;
        for (size_t i : http->waiting())
            if (http->at(i).exchange.url.find(part) != std::string::npos) out.push_back(i);
        return out;
    }
    // Answers (or fails) the newest waiting exchange of `part`.
    void answer(const std::string& part, const std::string& body, long status = 200) {
        // The fatal assertion leaves just this helper, so the calling test runs on after a missing
        // request.
        auto w = waiting(part);
        ASSERT_FALSE(w.empty()) << "nothing waiting for " << part;
        http->respond(w.back(), status, body);
        runFrames(2);
    }
    void fail(const std::string& part) {
        auto w = waiting(part);
        ASSERT_FALSE(w.empty()) << "nothing waiting for " << part;
        http->fail(w.back(), "refused");
        runFrames(2);
    }
    // Looks at direct children alone; a dialog nested deeper is not found.
    static std::vector<csDialog*> dialogs(engine::Node* n) {
        std::vector<csDialog*> out;
        for (engine::Node* c : n->getChildren())
            if (auto* d = dynamic_cast<csDialog*>(c)) out.push_back(d);
        return out;
    }
    // A missing label and an empty one both give "".
    static std::string dialogText(csDialog* d) {
        auto* t = dynamic_cast<engine::LabelWidget*>(d->safeGetChildByName("txt_content"));
        return t ? t->getString() : "";
    }
    static engine::Node* under(engine::Node* n, const std::string& name) { return SlotFunction::seekNodeByName(n, name); }
    // The network-warning events sent naming `detail`.
    size_t events(const std::string& detail) const {
        // The host records calls for the whole test, so this is a running total, not the count
        // since the last answer.
        size_t n = 0;
        for (const auto& c : host->callsTo("appStatistics"))
            if (c.text(0) == AppStatistics::eventName(stts_netwarning) && c.text(1) == detail) ++n;
        return n;
    }

    std::unique_ptr<TestHost> host;
    std::shared_ptr<engine::ScriptedHttpTransport> http;
    GameScene* root = nullptr;
};
