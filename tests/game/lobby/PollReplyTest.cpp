// The lobby poll's reply reader: what each key asks the lobby to do, in order.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "game/framework/net/ReplyRead.h"
#include "game/lobby/LobbyRules.h"

namespace {

using E = LobbyRules::PollEffect;
using R = LobbyRules::PollReply;

// Checks the node-free reader of the lobby poll by turning JSON text into a list of effects and
// comparing their kinds, counts, order and fields. Text goes through ReplyRead::parse and then
// LobbyRules::readPollReply, together with the unread mail count known before the poll; ok() wraps
// objects in an accepted envelope, and only() picks the effects of one kind from the result. Text
// that fails to parse becomes a null document, so the reader still runs and has to answer Ignored
// by itself.
R read(const std::string& json, int unread = 0) {
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, json)) doc.SetNull();
    return LobbyRules::readPollReply(doc, unread);
}

// The text is pasted between the brackets of param, so it may hold several objects separated by
// commas, or "{}" for one object without keys.
std::string ok(const std::string& objects) { return R"({"code":"0001","msg":"","param":[)" + objects + "]}"; }

// Keeps the reader's order, so index 0 is the effect raised first. Dropping the other kinds lets a
// case ignore effects that come without a key, such as the default scratch jackpot.
std::vector<E> only(const R& r, E::Kind kind) {
    std::vector<E> out;
    for (const E& e : r.effects)
        if (e.kind == kind) out.push_back(e);
    return out;
}

TEST(PollReplyTest, EachKeyGivesItsEffect) {
    struct Case {
        const char* what;
        std::string json;
        int unreadBefore;
        E::Kind kind;
        size_t count;
        // Number and text are both compared when an effect is expected, so the one it leaves
        // unused must be 0 or empty: friend requests carry text "1" and number 0.
        int number;
        std::string text;
    };
    const Case cases[] = {
        {"wheel free at once", ok(R"({"HadRouletteTime":"0"})"), 0, E::WheelCountdown, 1, 0, ""},
        {"wheel in 30 s", ok(R"({"HadRouletteTime":"30"})"), 0, E::WheelCountdown, 1, 50, ""},
        {"no scratch jackpot stores the default", ok("{}"), 0, E::ScratchJackpot, 1, 0, "1000000"},
        {"friend requests", ok(R"({"noTreatmentFriendNum":"1"})"), 0, E::FriendRequests, 1, 0, "1"},
        {"mail rising shows the badge", ok(R"({"UnreadNum":"3"})"), 2, E::ShowMailBadge, 1, 0, ""},
        {"mail falling shows nothing", ok(R"({"UnreadNum":"2"})"), 3, E::ShowMailBadge, 0, 0, ""},
        {"invitation without a table queues nothing",
         ok(R"({"sendUserName":"Anna","sendUserCode":"1","sendTouxiangCode":"5","sendCheckpointCode":"2"})"), 0,
         E::Invite, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        R r = read(c.json, c.unreadBefore);
        EXPECT_EQ(r.outcome, R::Applied);
        auto got = only(r, c.kind);
        ASSERT_EQ(got.size(), c.count);
        // With no effect expected there is no got[0] to look at; the size assertion has already
        // decided the case.
        if (c.count == 0) continue;
        EXPECT_EQ(got[0].number, c.number);
        EXPECT_EQ(got[0].text, c.text);
    }
}

TEST(PollReplyTest, ALaterObjectWinsAndTheMailCountCarriesAcrossObjects) {
    // The first object lacks the jackpot key and still raises the default, so two effects come out
    // and the one applied last wins. Its mail count, not the 0 passed in, is what the second
    // object is compared with.
    R r = read(ok(R"({"UnreadNum":"2"},{"scratchJaskPot":"2500000","UnreadNum":"2"})"), 0);
    auto jackpots = only(r, E::ScratchJackpot);
    ASSERT_EQ(jackpots.size(), 2u);
    EXPECT_EQ(jackpots[0].text, "1000000");
    EXPECT_EQ(jackpots[1].text, "2500000");
    EXPECT_EQ(only(r, E::ShowMailBadge).size(), 1u);  // 0 -> 2, then 2 -> 2
    EXPECT_EQ(r.unreadMail, 2);
}

TEST(PollReplyTest, InvitationRowsJackpotsAndTasksKeepTheirFields) {
    // The second sign-in row has no rewardOther and the second room no jaskpot: the entries must
    // stay, with "" and 0 in those fields.
    R r = read(ok(R"({"sendUserName":"Anna","sendUserCode":"100777","sendTouxiangCode":"5",
        "sendCheckpointCode":"2","sendTablesize":"3",
        "signedReward":[{"rewardType":"0","rewardNumber":"5000","rewardOther":"x"},{"rewardType":"2","rewardNumber":"3"}],
        "checkpoint":[{"checkpointCode":"3","jaskpot":"1250000","isOpen":"1"},{"checkpointCode":"4","isOpen":"0"}],
        "taskStr":[{"backType":1,"type":2,"gearNum":10,"ask":10,"taskname":"Spin 10 times","gear":1,"number":2},
                   {"backType":0,"gear":1,"rewardChips":5000,"rewardPropType":-1,"totalMoney":0}]})"));
    auto invite = only(r, E::Invite);
    ASSERT_EQ(invite.size(), 1u);
    EXPECT_EQ(invite[0].invitation.name, "Anna");
    EXPECT_EQ(invite[0].invitation.userCode, "100777");
    EXPECT_EQ(invite[0].invitation.head, "5");
    auto rows = only(r, E::SignInRows);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].rows.size(), 2u);
    EXPECT_EQ(rows[0].rows[0].type, 0);
    EXPECT_EQ(rows[0].rows[0].other, "x");
    EXPECT_EQ(rows[0].rows[1].type, 2);
    EXPECT_EQ(rows[0].rows[1].number, "3");
    EXPECT_EQ(rows[0].rows[1].other, "");
    auto jackpots = only(r, E::RoomJackpot);
    ASSERT_EQ(jackpots.size(), 2u);
    EXPECT_EQ(jackpots[0].number, 3);
    EXPECT_EQ(jackpots[0].jackpot.amount, 1250000);
    EXPECT_TRUE(jackpots[0].jackpot.open);
    EXPECT_EQ(jackpots[1].number, 4);
    EXPECT_EQ(jackpots[1].jackpot.amount, 0);
    EXPECT_FALSE(jackpots[1].jackpot.open);
    // Tasks come last, in order: the banner, then the reward that keeps the balance (0).
    ASSERT_GE(r.effects.size(), 2u);
    // On a list shorter than two, size() - 2 would wrap round, hence the fatal assertion before
    // it.
    const E& task = r.effects[r.effects.size() - 2];
    const E& reward = r.effects.back();
    EXPECT_EQ(task.kind, E::TaskBanner);
    EXPECT_EQ(task.task.type, 2);
    EXPECT_EQ(task.task.taskname, "Spin 10 times");
    EXPECT_EQ(task.task.number, 2);
    EXPECT_EQ(reward.kind, E::TaskReward);
    EXPECT_EQ(reward.task.rewardChips, 5000);
    EXPECT_EQ(reward.task.rewardPropType, -1);
    EXPECT_EQ(reward.task.totalMoney, 0);
}

TEST(PollReplyTest, RepliesThatChangeNothing) {
    struct Case {
        const char* what;
        std::string json;
        R::Outcome outcome;
    };
    // Effects stay empty in all these cases, so only the outcome tells them apart: an accepted
    // code with an object as param is Applied with nothing read, while a missing, different or
    // numeric code is Ignored even though param holds a known key.
    const Case cases[] = {
        {"param an object", R"({"code":"0001","param":{"HadRouletteTime":"30"}})", R::Applied},
        {"refusal", R"({"code":"0009","msg":"no","param":[{"HadRouletteTime":"30"}]})", R::Ignored},
        {"no code", R"({"msg":"","param":[{"HadRouletteTime":"30"}]})", R::Ignored},
        {"not JSON", "<html>", R::Ignored},
        {"code as a number", R"({"code":1,"param":[{"HadRouletteTime":"30"}]})", R::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        R r = read(c.json);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.effects.empty());
    }
    // Code "0002" has an outcome of its own, and the reply's msg must come through unchanged.
    R taken = read(R"({"code":"0002","msg":"Your account was signed in on another device.","param":[]})");
    EXPECT_EQ(taken.outcome, R::TakenOver);
    EXPECT_EQ(taken.msg, "Your account was signed in on another device.");
}

} // namespace
