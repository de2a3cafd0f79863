// The resource-version request and what each reply leads to, against the test
// servers on loopback.
#include <functional>
#include <string>

#include "engine/input/InputSimulator.h"
#include "testserver/LogoPages.h"
#include "tests/game/framework/logo/LogoTestSupport.h"

namespace {

using logotest::StartupTest;
using testserver::Fault;
using testserver::LogoPages;
using VR = testserver::LogoPages::VersionReply;

// Here `second` plays the default set and `first` the test set. A packaged version that is already
// current costs exactly two requests before the login view, both on `second`.
TEST_F(StartupTest, TheVersionRequestCarriesTheAppVersionAndChannelToTheDefaultSet) {
    showLogo();
    ASSERT_TRUE(waitForLoginView());
    auto sent = logotest::requestsTo(second, "getResourceVer.asp");
    // An ASSERT, because `sent[0]` is read next and an empty list would be indexed out of range.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    using P = std::vector<std::pair<std::string, std::string>>;
    // The pairs are compared as an ordered vector, so swapping the two fields fails as surely as a
    // wrong value.
    EXPECT_EQ(logotest::pairs(sent[0]), (P{{"versionCode", "1.0.0"}, {"channelCode", "1000"}}));
    // The packaged version is current: one look at the version file, from the same set.
    EXPECT_EQ(logotest::routes(second), (std::vector<std::string>{"getResourceVer.asp", "hot/version.manifest"}));
    EXPECT_TRUE(first.requests().empty());
    EXPECT_EQ(logotest::updateLayerOf(ZQLogo::_logo), nullptr);
    EXPECT_TRUE(logotest::dialogsIn(ZQLogo::_logo).empty());
}

// The version question itself still goes to `second`; the reply moves what follows, the manifest
// and then userender.asp, to `first`. Both route lists are compared whole, so a request sent to
// both sets would fail too.
TEST_F(StartupTest, TheTestServerFlagSendsTheUpdateAndTheLoginToTheFirstSet) {
    pages->setVersionReply(VR::TestServer);
    showLogo();
    ASSERT_TRUE(waitForLoginView());
    EXPECT_EQ(logotest::routes(second), (std::vector<std::string>{"getResourceVer.asp"}));
    EXPECT_EQ(logotest::routes(first), (std::vector<std::string>{"hot/version.manifest"}));
    ASSERT_TRUE(engine::InputSimulator::tap("Later"));
    // Waiting for the request on `first` means the zero on `second` is read after the request went
    // out, not before it.
    ASSERT_TRUE(waitFor([&] { return first.count("userender.asp") == 1; }));
    EXPECT_EQ(second.count("userender.asp"), 0);
}

// This dialog is looked up on the logo, unlike the retry dialogs of the failure cases, which hang
// on the update layer.
TEST_F(StartupTest, AnAppUpdateShowsItsDialogThatOpensTheAddressAndStays) {
    pages->setVersionReply(VR::MustUpdate);
    ZQLogo* logo = showLogo();
    ASSERT_TRUE(waitFor([&] { return !logotest::dialogsIn(logo).empty(); }));
    // The update layer removed itself inside its own reply handler.
    EXPECT_EQ(logotest::updateLayerOf(logo), nullptr);
    auto dialogs = logotest::dialogsIn(logo);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->getType(), DialogTips);
    EXPECT_EQ(dialogs[0]->getLocalZOrder(), 10);
    EXPECT_EQ(logotest::dialogText(dialogs[0]), "A new version is available.");

    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    runFrames(2);
    auto opened = host->callsTo("GoToUrl");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text(0), LogoPages::kDownloadUrl);
    EXPECT_EQ(logotest::dialogsIn(logo).size(), 1u);  // still there
    // Five more seconds give start-up the chance to go on by itself: no login view, no manifest
    // request and no second version request may follow.
    advance(5);
    EXPECT_EQ(logo->getLoginView(), nullptr);
    EXPECT_EQ(second.count("hot/version.manifest"), 0);
    EXPECT_EQ(second.count("getResourceVer.asp"), 1);
}

// Replies that leave start-up without a way on: each shows a dialog tagged 12
// at z-order 10 on the update layer, and its OK asks once more.
struct FailureCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    // Runs before the logo is shown, so the very first request already meets the arranged answer.
    // It gets both objects because some cases set a reply mode on the pages and others a handler
    // or a fault on the server.
    std::function<void(testserver::Server&, LogoPages&)> arrange;
    csDialogType type;
    const char* text;  // "" for the connection-lost layout's own text; "loseNetWork" for that entry
    // True only for the closed connection. The two unparsable replies show the same dialog type
    // but report no event.
    bool reportsNetworkFailure;
};

// Both TEST_P bodies run for every entry of `kFailures`: eight cases make sixteen tests.
class VersionFailure : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(VersionFailure, ShowsTheRetryDialogWhoseOkAsksOnceMore) {
    const FailureCase& c = GetParam();
    c.arrange(second, *pages);
    ZQLogo* logo = showLogo();
    // Fetched without waiting, so the layer has to exist as soon as the logo is shown. The wait
    // below polls this same pointer.
    OnlineUpdate* update = logotest::updateLayerOf(logo);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(waitFor([&] { return logotest::dialogIn(update, OnlineUpdate::kTagVersionDialog) != nullptr; }));
    csDialog* dialog = logotest::dialogIn(update, OnlineUpdate::kTagVersionDialog);
    EXPECT_EQ(dialog->getType(), c.type);
    EXPECT_EQ(dialog->getLocalZOrder(), 10);
    std::string expected = c.text;
    // The marker is swapped for the entry read at run time, so the test follows the game's text
    // table instead of copying it. An empty text skips the comparison.
    if (expected == "loseNetWork") expected = ZQMData::getInstance()->ReadXMl("loseNetWork");
    if (!expected.empty()) {
        EXPECT_EQ(logotest::dialogText(dialog), expected);
    }
    EXPECT_EQ(logo->getLoginView(), nullptr);
    EXPECT_EQ(second.count("hot/version.manifest"), 0);

    auto events = host->callsTo("appStatistics");
    int netWarnings = 0;
    // Other statistics events may be in the list; only stts_netwarning counts, and it must name
    // OnlineUpdate as its source.
    for (const auto& e : events)
        if (e.text(0) == "stts_netwarning") {
            ++netWarnings;
            EXPECT_EQ(e.text(1), "OnlineUpdate");
        }
    EXPECT_EQ(netWarnings, c.reportsNetworkFailure ? 1 : 0);

    // The next answer is a good one: the OK's single request leads on.
    second.clearFaults();
    // The cases spoil the answer by fault, page handler or reply mode. Clearing the faults covers
    // the first; the fresh install brings the pages back for the others.
    pages = LogoPages::install(second);
    ASSERT_TRUE(engine::InputSimulator::tap("btn_ok"));
    ASSERT_TRUE(waitForLoginView());
    // Extra frames let a surplus request or a leftover dialog show up. The expected 2 is the first
    // request plus the one from OK.
    runFrames(10);
    EXPECT_EQ(second.count("getResourceVer.asp"), 2);
    EXPECT_TRUE(logotest::dialogsIn(logo).empty());
}

// The first five replies are valid JSON with unusable content and end in DialogTips; the last
// three give nothing that can be parsed and end in DialogConnectionLost.
const FailureCase kFailures[] = {
    {"Refused", [](testserver::Server&, LogoPages& p) { p.setVersionReply(VR::Refused); }, DialogTips,
     "Service paused", false},
    {"NoParam",
     [](testserver::Server& s, LogoPages&) {
         // Code 0001 without a param is still a failure here. Its own msg becomes the dialog's
         // text, while the EmptyParam case shows the loseNetWork entry.
         s.setPageHandler("getResourceVer.asp", [](const testserver::Request&) {
             return testserver::Reply::raw(200, R"({"code":"0001","msg":"Try later"})", "application/json");
         });
     },
     DialogTips, "Try later", false},
    {"EmptyParam", [](testserver::Server&, LogoPages& p) { p.setVersionReply(VR::EmptyParam); }, DialogTips,
     "loseNetWork", false},
    {"JsonArray", [](testserver::Server&, LogoPages& p) { p.setVersionReply(VR::Array); }, DialogTips, "loseNetWork",
     false},
    {"NoCode", [](testserver::Server&, LogoPages& p) { p.setVersionReply(VR::NoCode); }, DialogTips, "loseNetWork",
     false},
    {"TransportClosed",
     [](testserver::Server& s, LogoPages&) { s.setPageFault("getResourceVer.asp", Fault::of(Fault::Kind::Close)); },
     DialogConnectionLost, "", true},
    {"NotJson",
     [](testserver::Server& s, LogoPages&) { s.setPageFault("getResourceVer.asp", Fault::of(Fault::Kind::NotJson)); },
     DialogConnectionLost, "", false},
    {"DeepNesting",
     [](testserver::Server& s, LogoPages&) { s.setPageFault("getResourceVer.asp", Fault::of(Fault::Kind::DeepJson)); },
     DialogConnectionLost, "", false},
};

INSTANTIATE_TEST_SUITE_P(Replies, VersionFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Nobody taps OK during the ten seconds, so a count above 1 would mean a retry on a timer.
TEST_P(VersionFailure, NothingIsAskedAgainWithoutTheOk) {
    const FailureCase& c = GetParam();
    c.arrange(second, *pages);
    ZQLogo* logo = showLogo();
    ASSERT_TRUE(waitFor([&] {
        return logotest::dialogIn(logotest::updateLayerOf(logo), OnlineUpdate::kTagVersionDialog) != nullptr;
    }));
    advance(10);
    EXPECT_EQ(second.count("getResourceVer.asp"), 1);
}

} // namespace
