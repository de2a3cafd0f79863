#pragma once
// Shared by the purchase and login end-to-end tests: the in-process test
// server with the account pages, the game pointed at it, a recording host that
// answers like a Linux device and plays the store.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/services/Settings.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/host/NativeEntries.h"
#include "testserver/AccountPages.h"
#include "testserver/Server.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TestHost.h"

namespace e2e {

// Plays the store for "OtherPay": from a thread of its own it answers
// PayFinish with purchase data naming the product and a fresh order id,
// signed as the store signs.
class TestStore {
public:
    // TwoPurchases: two different purchases, one right after the other.
    enum class Mode { Succeed, Cancel, Twice, WrongKey, TwoPurchases };
    TestStore(TestHost& host, std::string storeKey) : key_(std::move(storeKey)) {
        host.handle("OtherPay", [this](const engine::HostArgs& args) {
            const int kind = std::get<int>(args.at(1));
            buy(std::get<std::string>(args.at(2)), kind);
            return engine::HostValue{};
        });
    }

    Mode mode = Mode::Succeed;
    // Pick an order whose signature holds "+" and "/", and data holding '"', '&' and '='.
    bool awkward = false;
    std::string lastData, lastSignature;
    int purchases = 0;

    std::string dataFor(const std::string& product, int n) const {
        char order[32];
        std::snprintf(order, sizeof order, "TEST.%04d", n);
        std::string data = std::string(R"({"orderId":")") + order + R"(","productId":")" + product +
                           R"(","purchaseToken":"tok-)" + std::to_string(n) + R"(","purchaseState":0)";
        if (awkward) data += R"(,"developerPayload":"a&b=c")";
        return data + "}";
    }

private:
    void buy(const std::string& product, int kind) {
        std::string data, signature;
        do {
            data = dataFor(product, ++purchases);
            signature = testserver::AccountPages::signPurchase(data, mode == Mode::WrongKey ? "not the key" : key_);
        } while (awkward && (signature.find('+') == std::string::npos || signature.find('/') == std::string::npos));
        lastData = data;
        lastSignature = signature;
        const Mode m = mode;
        std::string second, secondSignature;
        if (m == Mode::TwoPurchases) {
            second = dataFor(product, ++purchases);
            secondSignature = testserver::AccountPages::signPurchase(second, key_);
        }
        std::thread host([m, data, signature, second, secondSignature, kind] {
            if (m == Mode::Cancel) return PayFinish(0, "", "", kind);
            PayFinish(1, data.c_str(), signature.c_str(), kind);
            if (m == Mode::Twice) PayFinish(1, data.c_str(), signature.c_str(), kind);
            if (m == Mode::TwoPurchases) PayFinish(1, second.c_str(), secondSignature.c_str(), kind);
        });
        host.join();
    }

    std::string key_;
};

class GameE2E : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        pages = testserver::AccountPages::install(server);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(pointGameAt(server));
        host = std::make_unique<TestHost>();
        host->answer("GetMacId", std::string("linux-dev-0001"));
        host->answer("GetVERSION", std::string("1.0.0"));
        host->answer("GetChanneCode", std::string("1000"));
        host->answer("GetChanneName", std::string("linux"));
        store = std::make_unique<TestStore>(*host, engine::Settings::get().storeKey());
        root = GameScene::create();
        engine::Director::getInstance()->runWithScene(root);
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.stop();
        store.reset();
        host.reset();
    }
    int count(const std::string& route) const { return server.count(route); }

    testserver::Server server;
    std::shared_ptr<testserver::AccountPages> pages;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<TestStore> store;
    GameScene* root = nullptr;
};

} // namespace e2e
