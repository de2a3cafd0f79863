// The test server's checks that only a server can make, over loopback: mail is
// dealt only for its owner and paid once; a name is 1 to 10 characters of
// valid UTF-8 that no one else holds; a picture number exists.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/net/HttpClient.h"
#include "testserver/AccountPages.h"
#include "testserver/MailPages.h"
#include "testserver/PanelPages.h"
#include "testserver/Server.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/support/EngineTest.h"

namespace {

// Fixture with two accounts, so that each rule can be tried by the owner and by someone else. It
// builds straight on the engine fixture and therefore brings its own server, TearDown and signed
// post.
class MailPagesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The accounts come first because the panel pages are given them; the name and picture
        // tests read back through accounts what was sent to a page.
        accounts = testserver::AccountPages::install(server);
        panel = testserver::PanelPages::install(server, accounts);
        mail = testserver::MailPages::install(server);
        // Opened by direct calls, so both user codes are known before the first request goes out.
        ann = accounts->openAccount("ann-device");
        bob = accounts->openAccount("bob-device");
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The engine side goes down before the server it talks to.
        EngineTest::TearDown();
        server.stop();
    }
    // POSTs `body` (already encoded) to `page`, as `user`, signed.
    rapidjson::Document post(const std::string& page, const std::string& user, const std::string& body) {
        nettest::Completion c;
        engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
            engine::HttpRequest::Type::Post, server.pageBase() + page,
            "md5=" + server.signatureFor(user) + "&userCode=" + user + "&" + body, &c));
        EXPECT_TRUE(pumpUntil([&] { return c.called; }, 10)) << page;
        rapidjson::Document d;
        d.Parse(c.body.c_str());
        return d;
    }
    // Guards against a missing or non-text code, on which rapidjson would assert.
    static std::string code(const rapidjson::Document& d) {
        return d.IsObject() && d.HasMember("code") && d["code"].IsString() ? d["code"].GetString() : "<none>";
    }
    testserver::Server server;
    std::shared_ptr<testserver::AccountPages> accounts;
    std::shared_ptr<testserver::PanelPages> panel;
    std::shared_ptr<testserver::MailPages> mail;
    std::string ann, bob;
};

TEST_F(MailPagesTest, MailIsTheOwnersAndPaysOnce) {
    // The page needs no further pairs; x=1 just fills the place after the "&" that post adds.
    rapidjson::Document list = post("mailinfo.asp", ann, "x=1");
    ASSERT_EQ(code(list), "0001");
    ASSERT_EQ(list["param"].Size(), 2u);
    EXPECT_STREQ(list["param"][0]["selfid"].GetString(), "9001");
    EXPECT_STREQ(list["param"][1]["prieCode"].GetString(), "rose");
    // Taken before the first deal, so the later sums do not depend on what a new account is given.
    const long long start = server.balance(ann);

    // Bob's signature is valid, so the refusal is about whose mail it is. The unknown id 7 gets
    // the same code.
    EXPECT_EQ(code(post("mailOperate.asp", bob, "selfid=9001")), "0011");  // not Bob's
    EXPECT_EQ(code(post("mailOperate.asp", ann, "selfid=7")), "0011");
    EXPECT_EQ(server.balance(ann), start);
    rapidjson::Document paid = post("mailOperate.asp", ann, "selfid=9001");
    ASSERT_EQ(code(paid), "0001");
    EXPECT_EQ(std::string(paid["param"][0]["totalMoney"].GetString()),
              std::to_string(start + testserver::MailPages::kWelcomeChips));
    // A dealt mail has its own code, 0010, apart from the 0011 of a mail that is not the player's.
    // The balance stays at one payment.
    EXPECT_EQ(code(post("mailOperate.asp", ann, "selfid=9001")), "0010");
    EXPECT_EQ(server.balance(ann), start + testserver::MailPages::kWelcomeChips);
    // A dealt mail stays in the list and is marked there.
    EXPECT_STREQ(post("mailinfo.asp", ann, "x=1")["param"][0]["isDeal"].GetString(), "1");
    // Bob's own mails carry other ids.
    EXPECT_STRNE(post("mailinfo.asp", bob, "x=1")["param"][0]["selfid"].GetString(), "9001");
}

TEST_F(MailPagesTest, NamesAndPictures) {
    struct Case {
        std::string body;
        const char* code;
    };
    // Length is counted in characters: ten times %C3%A9 is 20 bytes but 10 characters and passes,
    // while eleven letters fail. %C3 needs a continuation byte and %28 is none. For pictures 12
    // passes, 0 and 13 do not, and "4x" fails although it starts with a digit.
    const Case cases[] = {
        {"wantTogetName=&bigType=1", "0012"},
        {"wantTogetName=abcdefghijk&bigType=1", "0012"},
        {"wantTogetName=%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9&bigType=1", "0001"},
        {"wantTogetName=%C3%28&bigType=1", "0012"},       // not UTF-8
        {"wantTogetName=%ED%A0%80&bigType=1", "0012"},    // a surrogate
        {"wantTogetName=Alice&bigType=1", "0009"},        // a seeded player's
        {"bigType=2&wantTogettouxiang=0", "0012"},
        {"bigType=2&wantTogettouxiang=13", "0012"},
        {"bigType=2&wantTogettouxiang=4x", "0012"},
        {"bigType=2&wantTogettouxiang=12", "0001"},
    };
    // The cases run in order on one account. Picture 12 is the last one accepted, and it is what
    // the account holds afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(code(post("userbaseinfo.asp", ann, c.body)), c.code);
    }
    EXPECT_EQ(accounts->headCode(ann), "12");
    // The name is measured after decoding: 20 bytes are sent, but "Ann & Bo=+" has 10 characters,
    // just within the limit.
    rapidjson::Document named = post("userbaseinfo.asp", ann, "wantTogetName=Ann%20%26%20Bo%3D%2B&bigType=1");
    ASSERT_EQ(code(named), "0001");
    EXPECT_STREQ(named["param"][0]["username"].GetString(), "Ann & Bo=+");
    EXPECT_EQ(std::string(named["param"][0]["totalMoney"].GetString()), std::to_string(server.balance(ann)));
    EXPECT_EQ(accounts->userName(ann), "Ann & Bo=+");
    // Ann's name is hers: Bob cannot take it, Ann may send it again.
    EXPECT_EQ(code(post("userbaseinfo.asp", bob, "wantTogetName=Ann%20%26%20Bo%3D%2B&bigType=1")), "0009");
    EXPECT_EQ(code(post("userbaseinfo.asp", ann, "wantTogetName=Ann%20%26%20Bo%3D%2B&bigType=1")), "0001");
    // The next login answers what was stored, whatever name the device sends.
    rapidjson::Document login = post("userender.asp", ann, "mobileCode=ann-device&userName=player");
    ASSERT_EQ(code(login), "0001");
    EXPECT_STREQ(login["param"][0]["userName"].GetString(), "Ann & Bo=+");
    EXPECT_STREQ(login["param"][0]["touxingCode"].GetString(), "12");
}

TEST_F(MailPagesTest, TaskMessagesNeedTheSignatureAndCanBeEmpty) {
    rapidjson::Document tasks = post("TaskLayer.asp", ann, "x=1");
    ASSERT_EQ(code(tasks), "0001");
    ASSERT_EQ(tasks["param"].Size(), 1u);
    EXPECT_STREQ(tasks["param"][0]["theme"].GetString(), "Welcome");
    EXPECT_STREQ(tasks["param"][0]["isDeal"].GetString(), "0");
    // Bob's signature does not sign Ann's request.
    nettest::Completion c;
    // Sent by hand because post signs for the same user that it names in the body.
    engine::HttpClient::getInstance()->sendImmediate(
        nettest::makeRequest(engine::HttpRequest::Type::Post, server.pageBase() + "TaskLayer.asp",
                             "md5=" + server.signatureFor(bob) + "&userCode=" + ann, &c));
    ASSERT_TRUE(pumpUntil([&] { return c.called; }, 10));
    rapidjson::Document refused;
    refused.Parse(c.body.c_str());
    EXPECT_EQ(code(refused), "0005");
    // Having no messages is no refusal: the code stays 0001 and param is an empty array.
    mail->setNoTaskMessages(true);
    tasks = post("TaskLayer.asp", ann, "x=1");
    ASSERT_EQ(code(tasks), "0001");
    EXPECT_EQ(tasks["param"].Size(), 0u);
}

} // namespace
