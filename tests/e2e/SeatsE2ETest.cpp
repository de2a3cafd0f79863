// Two players at one table of Multi level 1 over real sockets: A in this test
// on the table start, B the demo binary in a child process pointed at this
// test's server by a settings file, with its own writable folder (its own
// device, guest account and balance). Each sees the other's seat; B's spin
// rolls its seat on A's table; A likes B from the menu; B's leave frees it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/InputSimulator.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/slot/Customs_Wall.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotUserPel.h"
#include "game/ui/NetSprite.h"
#include "game/ui/suspMenu.h"
#include "testserver/GamePages.h"
#include "tests/e2e/TableE2ESupport.h"
#include "tests/support/TestHost.h"

namespace {

namespace fs = std::filesystem;
using engine::InputSimulator;

// The demo binary run alongside the test, its output read as it comes.
class Child {
public:
    // Runs the demo with a settings file of `settingsJson` and `args`.
    bool start(const std::string& settingsJson, const std::string& args) {
        std::string tmpl = (fs::temp_directory_path() / "slot-seat-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        dir_ = tmpl + "/";
        std::ofstream(dir_ + "settings.json") << settingsJson;
        pipe_ = popen(("env -u SLOT_SETTINGS " + std::string(SLOT_APP_BINARY) + " --writable " + dir_ + "w --settings " +
                       dir_ + "settings.json " + args + " 2>/dev/null")
                          .c_str(),
                      "r");
        if (!pipe_) return false;
        fcntl(fileno(pipe_), F_SETFL, fcntl(fileno(pipe_), F_GETFL) | O_NONBLOCK);
        return true;
    }
    const std::string& out() {
        if (!pipe_) return out_;
        std::array<char, 512> buf{};
        ssize_t n;
        while ((n = read(fileno(pipe_), buf.data(), buf.size())) > 0) out_.append(buf.data(), static_cast<size_t>(n));
        return out_;
    }
    bool has(const std::string& line) { return out().find(line) != std::string::npos; }
    int finish() {
        if (!pipe_) return -1;
        fcntl(fileno(pipe_), F_SETFL, fcntl(fileno(pipe_), F_GETFL) & ~O_NONBLOCK);
        std::array<char, 512> buf{};
        while (fgets(buf.data(), buf.size(), pipe_)) out_ += buf.data();
        const int st = pclose(pipe_);
        pipe_ = nullptr;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    ~Child() {
        if (pipe_) finish();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

private:
    FILE* pipe_ = nullptr;
    std::string dir_;
    std::string out_;
};

class SeatsE2E : public TableE2E {
protected:
    SeatsE2E() : TableE2E("e2e-seats-a") {}
    void installMore() override {
        installTableWorld(pages);
    }
    std::string text(SlotUserPel* s, const char* name) const {
        auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(s->getTarget(), name));
        return t ? t->getString() : "<none>";
    }
    testserver::GamePages pages;
};

TEST_F(SeatsE2E, TwoPlayersSeeEachOtherSpinLikeAndLeave) {
    TestHost host;
    const std::string a = ZQMData::getInstance()->userCode;
    ASSERT_NE(join(1), nullptr);
    Customs_Wall* wall = table()->getWall();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getOwnPosition(), 0);

    Child demo;
    ASSERT_TRUE(demo.start(server.settingsJson(), "--room 1 --spins 1 --stay 8 --timeout 90"));

    // A sees B sit down at position 1 with its name, head and balance.
    ASSERT_TRUE(pumpUntil([&] { return wall->getSeats()[1] && wall->getSeats()[1]->isOccupied(); }, 40)) << demo.out();
    SlotUserPel* seatB = wall->getSeats()[1].get();
    const std::string bCode = seatB->getUserCode();
    ASSERT_FALSE(bCode.empty());
    EXPECT_NE(bCode, a);
    EXPECT_EQ(text(seatB, "lbl_user_name"), "guest" + bCode);
    EXPECT_EQ(seatB->getHeadPicture()->getCodeName(), "1");
    EXPECT_EQ(seatB->getMoney(), server.balance(bCode));
    // B sees A at position 0.
    ASSERT_TRUE(pumpUntil([&] { return demo.has("step seat fill pos=0 user=" + a + " chips="); }, 20)) << demo.out();

    // B spins: its seat on A's table rolls to its new balance.
    ASSERT_TRUE(pumpUntil([&] { return demo.has("step spin n=1 "); }, 40)) << demo.out();
    ASSERT_TRUE(pumpUntil([&] { return seatB->getMoney() == server.balance(bCode); }, 10));
    const std::string out = demo.out();
    const size_t at = out.find("step spin n=1 ");
    const size_t chips = out.find("chips=", at);
    EXPECT_EQ(std::stoll(out.substr(chips + 6)), server.balance(bCode));

    // After the first poll A may like B: a toast, the likes fly, no like in the next menu.
    ASSERT_TRUE(pumpUntil([&] { return wall->areLikesAllowed(); }, 10));
    ZQNotification::post("N_USERCLICK", seatB);
    auto* menu = dynamic_cast<suspMenu*>(wall->getChildByTag(Customs_Wall::kMenuTag));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getButtons().back()->getTag(), 1);
    InputSimulator::tapAt(InputSimulator::centreOf(menu->getButtons().back().get()));
    ASSERT_TRUE(pumpUntil([&] { return wall->getLikesPlayed() == 1; }, 10));
    EXPECT_EQ(wall->getLastLike(), (std::pair<int, int>{0, 1}));
    ASSERT_EQ(host.countOf("showShareResultToast"), 1u);
    EXPECT_EQ(host.callsTo("showShareResultToast")[0].text(0), "Liked");
    ZQNotification::post("N_USERCLICK", seatB);
    menu = dynamic_cast<suspMenu*>(wall->getChildByTag(Customs_Wall::kMenuTag));
    ASSERT_NE(menu, nullptr);
    for (const auto& button : menu->getButtons()) EXPECT_NE(button->getTag(), 1);
    // B plays the like from A's seat to its own.
    ASSERT_TRUE(pumpUntil([&] { return demo.has("step seat like from=0 to=1\n"); }, 10)) << demo.out();

    // B leaves: A's seat for it invites again.
    ASSERT_TRUE(pumpUntil([&] { return !seatB->isOccupied(); }, 40)) << demo.out();
    EXPECT_EQ(text(seatB, "lbl_user_name"), "Invite");
    EXPECT_EQ(demo.finish(), 0) << demo.out();
    EXPECT_TRUE(demo.has("step leave ok\n"));
    // No signature, key or socket path in B's lines.
    EXPECT_FALSE(demo.has(server.signatureFor(bCode)));
    EXPECT_FALSE(demo.has(server.signingKey()));
    EXPECT_FALSE(demo.has("/Velkor/websocket/"));
}

} // namespace
