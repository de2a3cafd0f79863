// Where the game asks the host on its own: the app version when the player
// data is made, and the sound table's notice.
#include <string>

#include "engine/services/FileUtils.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace {

class HostWiringTest : public EngineTest {};

TEST_F(HostWiringTest, PlayerDataAsksTheHostForTheAppVersion) {
    TestHost host;
    // The answer has to be in place before the first getInstance, because the version is asked for
    // while the record is being made.
    host.answer("GetVERSION", std::string("1.0.0"));
    EXPECT_EQ(ZQMData::getInstance()->appVersion, "1.0.0");
    EXPECT_EQ(host.countOf("GetVERSION"), 1u);
    ZQMData::getInstance();
    EXPECT_EQ(host.countOf("GetVERSION"), 1u) << "asked once, when the record is made";
}

TEST_F(HostWiringTest, WithoutTheMethodTheVersionIsEmpty) {
    TestHost host;
    // The host is still there but lacks the method, which must give an empty version and not a
    // failure.
    host.remove("GetVERSION");
    EXPECT_EQ(ZQMData::getInstance()->appVersion, "");
}

TEST_F(HostWiringTest, ABrokenSoundTableIsShownAsAHostNotice) {
    TestHost host;
    // The front position makes the broken table win over the packaged one.
    engine::FileUtils::instance().addSearchPath(std::string(SLOT_TEST_DATA) + "/sound/broken/",
                                                engine::FileUtils::Position::Front);
    ZQSound::getInstance()->LoadRecMusic();
    auto toasts = host.callsTo("showShareResultToast");
    // Stops the test on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(toasts.size(), 1u);
    // The text is compared exactly as sent, spelling included.
    EXPECT_EQ(toasts[0].text(0), "Read Musci Data Error!");
}

} // namespace
