#pragma once
// A started test server with the game's pages, one opened account and its
// balance at the start, and a page post that waits for its answer.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace pagestest {

class GamePagesTest : public EngineTest {
protected:
    explicit GamePagesTest(std::string account) : account_(std::move(account)) {}
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
        user = pages.accounts->openAccount(account_);
        start = server.balance(user);
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    rapidjson::Document post(const std::string& page, const std::string& body) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(
            nettest::makeRequest(engine::HttpRequest::Type::Post, server.pageBase() + page, body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10));
        rapidjson::Document d;
        d.Parse(c.body.c_str());
        return d;
    }

    testserver::Server server;
    testserver::GamePages pages;
    std::string user;
    long long start = 0;

private:
    std::string account_;
};

} // namespace pagestest
