/*
 * Drives one table through a spin from outside: the fixture logs in on the scripted socket, puts a
 * scene on stage, presses the button with simulated input, reads back what the connection sent and
 * feeds it answers. table() must run before requests() and answer(), because it records the
 * connection they use. It returns the table without storing it, so a test assigns the result to
 * slot before calling tagged(). The free functions build the JSON text for those answers.
 */
#pragma once
// A table on a scripted room socket with the spin button, the requests and
// the answers at hand; spin answers built as the server sends them.
#include <string>
#include <vector>

#include "engine/input/InputSimulator.h"
#include "game/framework/SlotFunction.h"
#include "game/slot/Slot.h"
#include "game/slot/SlotScene.h"
#include "tests/game/slot/SlotTestSupport.h"

namespace slottest {

using engine::InputSimulator;

// Codes run upward from 1 + first % 10 and wrap after 10: view(15, 3) gives 4 to 10, then 1 to 8.
inline std::string view(int n, int first) {
    std::string s = "[";
    for (int i = 0; i < n; ++i)
        s += (i ? "," : "") + std::string("{\"cardId\":") + std::to_string(1 + (first + i) % 10) + "}";
    return s + "]";
}

// Changes the first match; a text without `from` comes back unchanged and raises no failure.
inline std::string with(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// param is pasted in as raw JSON, so it must be a complete value such as {}.
inline std::string gameEnd(const std::string& code, const std::string& param, const std::string& type = "gameEnd") {
    return R"({"WebType":")" + type + R"(","code":")" + code + R"(","msg":"","param":)" + param + "}";
}

class SlotSpinTest : public SlotSceneTest {
protected:
    Slot* table(const std::string& reply = roomState(), int level = 1) {
        EXPECT_TRUE(wsController::getInstance()->wsLogin("100234/1/-1/0/abc", nullptr));
        // The login just opened the newest connection, hence the last index.
        conn = socket->count() - 1;
        socket->accept(conn);
        rapidjson::Document doc = parse(reply);
        SlotScene* scene = SlotScene::create(level, doc, ZQMData::Multi);
        root->showScreen(scene, GameScene::ModeSlot, false);
        runFrames(2);
        return scene->getSlot();
    }
    engine::Node* node(const char* name) { return SlotFunction::seekNodeByName(root, name); }
    void press() { InputSimulator::press(InputSimulator::centreOf(node("btn_start"))); }
    void release(bool inside = true) {
        engine::Vec2 at = InputSimulator::centreOf(node("btn_start"));
        // 400 units off on both axes puts the release outside the button.
        if (!inside) at = {at.x + 400, at.y + 400};
        InputSimulator::release(at);
    }
    void tapSpin() {
        press();
        runFrames(1);
        release();
        runFrames(1);
    }
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& f : socket->at(conn).sent)
            if (f.find("\"gameStart\"") != std::string::npos || f.find("\"gameCalculation\"") != std::string::npos)
                out.push_back(f);
        return out;
    }
    void answer(const std::string& text) {
        socket->message(conn, text);
        runFrames(1);
    }
    // Runs until the reels rest and the queue has given the spin button back.
    void settle(double seconds = 3.0) { advance(seconds); }
    size_t tagged(int tag) {
        size_t n = 0;
        for (engine::Node* c : slot->getChildren())
            if (c->getTag() == tag) ++n;
        return n;
    }
    Slot* slot = nullptr;
    size_t conn = 0;
};

} // namespace slottest
