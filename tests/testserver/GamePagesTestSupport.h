#pragma once
// Test servers for the page suites: a bare one the suite installs pages on,
// and one with the game's pages, an opened account and its starting balance.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "testserver/GamePages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace pagestest {

// A test server the suite installs its pages on before starting it, and a
// page post that waits for its answer.
class PageServerTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
    }
    // POSTs `body` (already encoded) to `page`; the answer's text.
    std::string postText(const std::string& page, const std::string& body) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(
            nettest::makeRequest(engine::HttpRequest::Type::Post, server.pageBase() + page, body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10)) << page;
        return c.body;
    }
    rapidjson::Document post(const std::string& page, const std::string& body) {
        rapidjson::Document d;
        d.Parse(postText(page, body).c_str());
        return d;
    }

    testserver::Server server;
};

class GamePagesTest : public PageServerTest {
protected:
    explicit GamePagesTest(std::string account) : account_(std::move(account)) {}
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::installGamePages(server);
        ASSERT_TRUE(server.start());
        user = pages.accounts->openAccount(account_);
        start = server.balance(user);
    }

    testserver::GamePages pages;
    std::string user;
    long long start = 0;

private:
    std::string account_;
};

} // namespace pagestest
