// The test server's feedback page credits only a signed player, once per
// account for a rating, and keeps the texts it is sent; the notice page answers
// its lines.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "testserver/FeedbackPages.h"
#include "testserver/Server.h"
#include "engine/net/HttpClient.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/testserver/GamePagesTestSupport.h"

namespace {

// Fixture for the feedback and notice pages. It opens no account; the tests send user code 7 and
// sign for it through the server.
class FeedbackPagesTest : public pagestest::PageServerTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::FeedbackPages::install(server);
        ASSERT_TRUE(server.start());
    }
    // Returns the raw text because the answers differ in shape: the rating's answer is a bare
    // array and one notice fault is an HTML page.
    std::string post(const std::string& page, const std::string& body) { return postText(page, body); }
    // Starts with "&" so that it can be put straight after a body.
    std::string signature(const std::string& user) { return "&md5=" + server.signatureFor(user); }
    std::shared_ptr<testserver::FeedbackPages> pages;
};

TEST_F(FeedbackPagesTest, ARewardNeedsTheSignatureAndARatingPaysOnce) {
    // A missing signature and a wrong one get the same refusal, and neither adds a credit.
    EXPECT_NE(post("feedback.asp", "userCode=7&type=2&buttonType=1").find("\"0005\""), std::string::npos);
    EXPECT_NE(post("feedback.asp", "userCode=7&type=4&md5=bad").find("\"0005\""), std::string::npos);
    EXPECT_EQ(pages->credits(), 0);
    EXPECT_EQ(post("feedback.asp", "userCode=7&type=2&buttonType=1" + signature("7")), R"([{"TotalMoney":"127000"}])");
    // Type 4 is signed correctly here, but the account was already paid through type 2, so the
    // count stays at 1.
    post("feedback.asp", "userCode=7&type=4" + signature("7"));
    EXPECT_EQ(pages->credits(), 1);
    // The amount and the subjects need no signature.
    EXPECT_NE(post("feedback.asp", "userCode=7&type=3").find("\"feedMoney\":\"2000\""), std::string::npos);
    EXPECT_NE(post("feedback.asp", "userCode=7&type=5").find("Payment"), std::string::npos);
    // The content is sent as x%26y%3Dz and has to come back as "x&y=z". If the text were decoded
    // before the pairs are split, the "&" would cut it in two.
    post("feedback.asp", "type=6&userCode=7&userName=a%20b&feedbackSubject=Bug&content=x%26y%3Dz" + signature("7"));
    ASSERT_EQ(pages->submissions().size(), 1u);
    EXPECT_EQ(pages->submissions()[0].userName, "a b");
    EXPECT_EQ(pages->submissions()[0].content, "x&y=z");
}

TEST_F(FeedbackPagesTest, NoticesAndTheirFaults) {
    EXPECT_NE(post("notice.asp", "bigType=2").find("\"serverName\":\"Service\""), std::string::npos);
    pages->setNoLines(true);
    EXPECT_EQ(post("notice.asp", "bigType=2").find("CustServNotice"), std::string::npos);
    pages->setNoticeFault(testserver::FeedbackPages::Fault::Refused);
    EXPECT_NE(post("notice.asp", "bigType=2").find("\"0009\""), std::string::npos);
    pages->setNoticeFault(testserver::FeedbackPages::Fault::NotJson);
    // rfind from position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(post("notice.asp", "bigType=2").rfind("<html>", 0), 0u);
    pages->setNoticeFault(testserver::FeedbackPages::Fault::None);
    // The lines have to come back before the sender is dropped, or there would be no line left to
    // show that the message stays without its serverName.
    pages->setNoLines(false);
    pages->setNoSender(true);
    const std::string lines = post("notice.asp", "bigType=2");
    EXPECT_EQ(lines.find("serverName"), std::string::npos);
    EXPECT_NE(lines.find("\"message\":\"Welcome to the lobby!\""), std::string::npos);
}

// Lifting the fault affects later requests; the one already held gets no answer.
TEST_F(FeedbackPagesTest, ASilentPageHoldsItsRequestsUntilTheFaultIsLifted) {
    pages->setFeedbackFault(testserver::FeedbackPages::Fault::Silent);
    nettest::Completion held;
    // Sent without waiting, since the fixture's post would wait for an answer that does not come.
    engine::HttpClient::getInstance()->sendImmediate(nettest::makeRequest(
        engine::HttpRequest::Type::Post, server.pageBase() + "feedback.asp", "userCode=7&type=3", &held));
    // The fault may be lifted once the server has counted the request. Lifted sooner, the request
    // could arrive afterwards and be answered like any other.
    ASSERT_TRUE(pumpUntil([&] { return server.count("feedback.asp") == 1; }, 10));
    pages->setFeedbackFault(testserver::FeedbackPages::Fault::None);
    // A later request is answered while the held one still waits.
    EXPECT_NE(post("feedback.asp", "userCode=7&type=3").find("feedMoney"), std::string::npos);
    // Gives a late answer two frames to be delivered before the check that none came.
    runFrames(2);
    EXPECT_FALSE(held.called);
}

} // namespace
