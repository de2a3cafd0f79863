/*
 * Runs the ZQPlatform operations against a recording host and checks the class, name, signature
 * and arguments of the single call each one makes. One table of rows drives two tests: first with
 * the host methods in place, then with the row's own method removed. Values answered by the host
 * are checked separately, so a row only has to make the call and can ignore its result. The
 * fixture sets the user code that the purchase row expects to find among its arguments.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ZQNetWorking.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

using engine::HostArgs;

// One row per operation: how the game calls it and what the host must see.
// Names and signatures are spelled out here, not taken from the shared
// method table, so a wrong entry there shows up.
struct Row {
    // op only labels a failure. method is the name on the host's side and can differ from the
    // game's: sdkSignOut calls "sdklogOut", rateus calls "ShowRemark" and ShowMsg calls
    // "showShareResultToast".
    const char* op;
    std::function<void()> call;
    const char* method;
    const char* signature;
    // A function, not a value, so that the expected server bases are read from ZQNetWorking when
    // the comparison is made.
    std::function<HostArgs()> args;
};

// The signatures are JNI method descriptors: parameter types in brackets, then the return type.
// "(III)V" takes three ints and returns nothing, and "()Ljava/lang/String;" takes nothing and
// returns a string. The host finds a method by name and descriptor together, so one wrong letter
// is enough to lose the call.
std::vector<Row> rows() {
    const std::string text = "(Ljava/lang/String;)V";
    auto none = [] { return HostArgs{}; };
    // In the OtherPay row the game passes two values and the host sees four: the user code from
    // SetUp, the buy type as the number 2, the product, and the page base. ChangeHead adds the
    // service base instead. The row with a null detail expects an empty string, so the host is
    // never handed a null text there.
    return {
        {"GetMacId", [] { ZQPlatform::GetMacId(); }, "GetMacId", "()Ljava/lang/String;", none},
        {"getVERSION", [] { ZQPlatform::getVERSION(); }, "GetVERSION", "()Ljava/lang/String;", none},
        {"GetChanneCode", [] { ZQPlatform::GetChanneCode(); }, "GetChanneCode", "()Ljava/lang/String;", none},
        {"GetChanneName", [] { ZQPlatform::GetChanneName(); }, "GetChanneName", "()Ljava/lang/String;", none},
        {"NeedLogin", [] { ZQPlatform::NeedLogin(); }, "NeedLogin", "()I", none},
        {"sdklogin", [] { ZQPlatform::sdklogin(); }, "sdklogin", "()V", none},
        {"sdkSignOut", [] { ZQPlatform::sdkSignOut(); }, "sdklogOut", "()V", none},
        {"OtherPay", [] { ZQPlatform::OtherPay("offer_499", Buytype_Offer); }, "OtherPay",
         "(Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
         [] { return HostArgs{std::string("100234"), 2, std::string("offer_499"),
                              ZQNetWorking::getInstance()->getPageBase()}; }},
        {"share", [] { ZQPlatform::share("t", "d", "u", "p", "k"); }, "share",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         [] { return HostArgs{std::string("t"), std::string("d"), std::string("u"), std::string("p"),
                              std::string("k")}; }},
        {"ShowMsg", [] { ZQPlatform::ShowMsg("a b&c"); }, "showShareResultToast", "(Ljava/lang/String;)V",
         [] { return HostArgs{std::string("a b&c")}; }},
        {"GoToUrl", [] { ZQPlatform::GoToUrl("http://127.0.0.1/x"); }, "GoToUrl", "(Ljava/lang/String;)V",
         [] { return HostArgs{std::string("http://127.0.0.1/x")}; }},
        {"rateus", [] { ZQPlatform::rateus(); }, "ShowRemark", "()V", none},
        {"TapjoyAction", [] { ZQPlatform::TapjoyAction(); }, "tapjoyaction", "()V", none},
        {"SendAppStatistucs", [] { ZQPlatform::SendAppStatistucs("stts_logo", "detail"); }, "appStatistics",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [] { return HostArgs{std::string("stts_logo"), std::string("detail")}; }},
        {"SendAppStatistucs null detail", [] { ZQPlatform::SendAppStatistucs("5", nullptr); }, "appStatistics",
         "(Ljava/lang/String;Ljava/lang/String;)V", [] { return HostArgs{std::string("5"), std::string()}; }},
        {"setTDAccount", [] { ZQPlatform::setTDAccount("100234"); }, "setTDAccount", "(Ljava/lang/String;)V",
         [] { return HostArgs{std::string("100234")}; }},
        {"setTDAccountName", [] { ZQPlatform::setTDAccountName("player"); }, "setTDAccountName",
         "(Ljava/lang/String;)V", [] { return HostArgs{std::string("player")}; }},
        {"setTDLevel", [] { ZQPlatform::setTDLevel(7); }, "setTDLevel", "(I)V", [] { return HostArgs{7}; }},
        {"ChangeHead", [] { ZQPlatform::ChangeHead("100234"); }, "changeHead",
         "(Ljava/lang/String;Ljava/lang/String;)V",
         [] { return HostArgs{std::string("100234"), ZQNetWorking::getInstance()->getServiceBase()}; }},
        {"ShowActTimeNotification", [] { ZQPlatform::ShowActTimeNotification(3600, 4, 9); },
         "ShowActTimeNotification", "(III)V", [] { return HostArgs{3600, 4, 9}; }},
        {"HideActTimeNotification", [] { ZQPlatform::HideActTimeNotification(); }, "HideActTimeNotification",
         "()V", none},
        {"copy", [] { ZQPlatform::copy("K7Q2P9"); }, "copy", "(Ljava/lang/String;)V",
         [] { return HostArgs{std::string("K7Q2P9")}; }},
    };
}

class ZQPlatformTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Must stay equal to the first argument expected in the OtherPay row.
        ZQMData::getInstance()->userCode = "100234";
    }
};

TEST_F(ZQPlatformTest, EachOperationCallsItsHostMethodWithItsArguments) {
    TestHost host;
    for (const Row& r : rows()) {
        // One host serves the whole loop, so without this the count would include the calls of
        // earlier rows.
        host.clearCalls();
        r.call();
        auto calls = host.calls();
        // Guards the calls[0] reads below and also catches an operation that calls the host twice.
        // Being an ASSERT, it ends the test at that row, while the EXPECTs let the later rows run.
        ASSERT_EQ(calls.size(), 1u) << r.op;
        EXPECT_EQ(calls[0].cls, engine::kHostActivityClass) << r.op;
        EXPECT_EQ(calls[0].name, r.method) << r.op;
        EXPECT_EQ(calls[0].signature, r.signature) << r.op;
        EXPECT_EQ(calls[0].args, r.args()) << r.op;
    }
}

TEST_F(ZQPlatformTest, ResultsComeFromTheHost) {
    TestHost host;
    // Answers are keyed by the host's method names, so "GetVERSION" here feeds getVERSION below.
    host.answer("GetMacId", std::string("linux-dev-0001"));
    host.answer("GetVERSION", std::string("1.0.0"));
    host.answer("GetChanneCode", std::string("1000"));
    host.answer("GetChanneName", std::string("linux"));
    // Any number but 0 would do, because 0 is also what NeedLogin gives without a host method.
    host.answer("NeedLogin", 3);
    EXPECT_EQ(ZQPlatform::GetMacId(), "linux-dev-0001");
    EXPECT_EQ(ZQPlatform::getVERSION(), "1.0.0");
    EXPECT_EQ(ZQPlatform::GetChanneCode(), "1000");
    EXPECT_EQ(ZQPlatform::GetChanneName(), "linux");
    EXPECT_EQ(ZQPlatform::NeedLogin(), 3);
}

// A host lacking a method: the call is skipped, texts read "" and the number 0,
// and no other method is called in its place.
TEST_F(ZQPlatformTest, AMissingMethodIsSkipped) {
    // A new host for each row brings back the method that the previous row removed.
    for (const Row& r : rows()) {
        TestHost host;
        // With answers prepared, an empty text below can only come from the removed method and not
        // from an answer that was never set.
        for (const char* m : {"GetMacId", "GetVERSION", "GetChanneCode", "GetChanneName"})
            host.answer(m, std::string("answer"));
        host.answer("NeedLogin", 3);
        host.remove(r.method);
        r.call();
        // Zero calls, not just no call to r.method: this is what rules out a substitute method.
        EXPECT_EQ(host.calls().size(), 0u) << r.op;
        const std::string m = r.method;
        // Asks again, this time for the value, as r.call() drops its result. Rows whose method
        // returns no text get a marker string that the check below skips.
        const std::string text = m == "GetMacId"        ? ZQPlatform::GetMacId()
                                 : m == "GetVERSION"    ? ZQPlatform::getVERSION()
                                 : m == "GetChanneCode" ? ZQPlatform::GetChanneCode()
                                 : m == "GetChanneName" ? ZQPlatform::GetChanneName()
                                                        : std::string("not a text method");
        if (text != "not a text method") {
            EXPECT_EQ(text, "") << r.op;
        }
        if (m == "NeedLogin") {
            EXPECT_EQ(ZQPlatform::NeedLogin(), 0);
        }
    }
    // No host at all.
    EXPECT_EQ(ZQPlatform::GetMacId(), "");
    EXPECT_EQ(ZQPlatform::NeedLogin(), 0);
    // There is nothing to compare here: the call only has to return without a host.
    ZQPlatform::OtherPay("offer_499", Buytype_Offer);
}

} // namespace
