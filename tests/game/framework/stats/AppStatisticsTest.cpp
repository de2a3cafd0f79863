/*
 * Checks that AppStatistics::send makes one host call for each event, with the event's name and
 * its detail text.
 */
#include <string>

#include "game/framework/AppStatistics.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

class AppStatisticsTest : public EngineTest {};

TEST_F(AppStatisticsTest, NumbersTravelUnderTheirNamesOrAsDecimalText) {
    TestHost host;
    struct Case {
        int type;
        const char* detail;
        const char* name;
        const char* sentDetail;
    };
    // Numbers without a name are still sent, as decimal text: 18 goes out as "18" and -2 as "-2".
    // A null detail arrives as an empty string.
    const Case cases[] = {
        {0, "", "stts_logo", ""},
        {5, "OnlineUpdate", "stts_netwarning", "OnlineUpdate"},
        {10, "", "stts_main_detai", ""},
        {16, "3", "stts_main_customs", "3"},
        {17, "", "stts_slot", ""},
        {18, "", "18", ""},
        {20, "x", "20", "x"},
        {-2, "y", "-2", "y"},
        {4, nullptr, "stts_Main", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the previous case's call, so that the count of 1 below covers this case only.
        host.clearCalls();
        AppStatistics::send(c.type, c.detail);
        auto calls = host.callsTo("appStatistics");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text(0), c.name);
        EXPECT_EQ(calls[0].text(1), c.sentDetail);
    }
    host.clearCalls();
    AppStatistics::send(stts_netwarning, "WechatShare");
    ASSERT_EQ(host.countOf("appStatistics"), 1u);
    EXPECT_EQ(host.callsTo("appStatistics")[0].text(0), "stts_netwarning");
}

} // namespace
