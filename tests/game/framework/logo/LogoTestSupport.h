/*
 * Sets up a whole start-up for the logo tests: a scripted host, two servers with their pages, and
 * a settings file that points the game at them. The servers are started before the settings are
 * written, since the file is built from their addresses. A test then calls showLogo and pumps
 * frames until the login view or a request appears. Free helpers read the recorded requests and
 * look up layers and dialogs, giving null or an empty result where there is nothing to find.
 */
#pragma once
// Start-up against two real test servers on loopback: `second` stands for the
// default server set ("servers"), `first` for the test set ("testServers"), so
// whichever server records a request shows which set the game used.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/widgets/Text.h"
#include "game/framework/GameScene.h"
#include "game/framework/OnlineUpdate.h"
#include "game/framework/ZQLogo.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/NativeEntries.h"
#include "game/ui/csDialog.h"
#include "testserver/AccountPages.h"
#include "testserver/LogoPages.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace logotest {

// SetUp makes the host answer GetMacId with this, so it is also the device code that a guest login
// has to send.
inline constexpr const char* kDeviceId = "dev-1";

// The decoded body of one recorded request, pairs in order.
inline std::vector<std::pair<std::string, std::string>> pairs(const testserver::RecordedRequest& r) {
    // A list of pairs, not a map, so repeated keys and their order stay visible to a comparison.
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& p : r.form) out.emplace_back(p.key, p.value);
    return out;
}

inline std::string formValue(const testserver::RecordedRequest& r, const std::string& key) {
    // The first match wins. An absent key and an empty value both give "", so use pairs where the
    // difference matters.
    for (const auto& p : r.form)
        if (p.key == key) return p.value;
    return "";
}

// Routes in the order the server saw them.
inline std::vector<std::string> routes(const testserver::Server& s) {
    std::vector<std::string> out;
    for (const auto& r : s.requests()) out.push_back(r.route);
    return out;
}

inline std::vector<testserver::RecordedRequest> requestsTo(const testserver::Server& s, const std::string& route) {
    // Holds copies, so the result stays as it was when the server records more requests.
    std::vector<testserver::RecordedRequest> out;
    for (const auto& r : s.requests())
        if (r.route == route) out.push_back(r);
    return out;
}

// The update layer on a logo layer, or null once it has gone.
inline OnlineUpdate* updateLayerOf(engine::Node* logo) {
    if (!logo) return nullptr;
    // Looks only at direct children and returns the first match.
    for (engine::Node* child : logo->getChildren())
        if (auto* layer = dynamic_cast<OnlineUpdate*>(child)) return layer;
    return nullptr;
}

inline csDialog* dialogIn(engine::Node* parent, int tag) {
    // Null stands for no parent, no child with that tag, or a child that is not a csDialog.
    return parent ? dynamic_cast<csDialog*>(parent->getChildByTag(tag)) : nullptr;
}

// Every dialog directly under `parent`.
inline std::vector<csDialog*> dialogsIn(engine::Node* parent) {
    std::vector<csDialog*> out;
    if (!parent) return out;
    for (engine::Node* child : parent->getChildren())
        if (auto* d = dynamic_cast<csDialog*>(child)) out.push_back(d);
    return out;
}

inline std::string dialogText(csDialog* dialog) {
    // A null dialog, an absent text and an empty text all read as "".
    auto* text =
        dialog ? dynamic_cast<engine::LabelWidget*>(dialog->safeGetChildByName("txt_content")) : nullptr;
    return text ? text->getString() : "";
}

class StartupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = std::make_unique<TestHost>();
        // The answers must be in place before a logo is created, because it asks for its channel,
        // version and device.
        host->answer("GetMacId", std::string(kDeviceId));
        host->answer("GetChanneCode", std::string("1000"));
        host->answer("GetChanneName", std::string("linux"));
        host->answer("GetVERSION", std::string("1.0.0"));
        // Installs the game's own routes, so calls made from the host reach the real login code.
        NativeEntries::install();

        for (testserver::Server* s : {&second, &first}) ASSERT_TRUE(s->start());
        pages = testserver::LogoPages::install(second);
        firstPages = testserver::LogoPages::install(first);
        accounts = testserver::AccountPages::install(second);
        firstAccounts = testserver::AccountPages::install(first);
        pointSettings();

        // As the launch does: downloaded files are found first.
        writePath = ZQMData::getZQWiritePath();
        engine::FileUtils::instance().addSearchPath(writePath, engine::FileUtils::Position::Front);
    }
    void TearDown() override {
        // The game is torn down while the servers still run, so they stop only when it no longer
        // uses them.
        EngineTest::TearDown();
        second.stop();
        first.stop();
    }

    void pointSettings() {
        auto set = [](const testserver::Server& s) {
            return "{\"page\":\"" + s.pageBase() + "\",\"service\":\"" + s.serviceBase() + "\",\"socket\":\"" +
                   s.socketBase() + "\"}";
        };
        // `second` goes under "servers" and `first` under "testServers". Swapping them would turn
        // round what the tests conclude from the server that was asked.
        const std::string json = "{\"servers\":" + set(second) + ",\"testServers\":" + set(first) + "}";
        const std::string path = writablePath() + "servers.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load reads it.
        std::ofstream(path) << json;
        ASSERT_TRUE(engine::Settings::load(path));
    }

    // The root scene with a logo screen, as switchToLogo shows it.
    ZQLogo* showLogo() {
        // The root scene is made once. A later call in the same test only puts a new logo on it.
        if (!root) {
            root = GameScene::create();
            engine::Director::getInstance()->runWithScene(root);
        }
        ZQLogo* logo = ZQLogo::create(false);
        root->showScreen(logo, GameScene::ModeLogo, true);
        return logo;
    }

    bool waitFor(const std::function<bool()>& done) { return pumpUntil(done, 10.0); }
    bool waitForLoginView() {
        // Both checks are needed: the static is null when no logo is alive, and the view is null
        // until the update has finished.
        return waitFor([] { return ZQLogo::_logo && ZQLogo::_logo->getLoginView(); });
    }

    std::unique_ptr<TestHost> host;
    testserver::Server second, first;
    std::shared_ptr<testserver::LogoPages> pages, firstPages;
    std::shared_ptr<testserver::AccountPages> accounts, firstAccounts;
    GameScene* root = nullptr;
    std::string writePath;
};

} // namespace logotest
