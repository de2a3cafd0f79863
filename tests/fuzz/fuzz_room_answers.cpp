// The room state of a join answer and both spin-answer readers (a normal spin's
// "gameEnd" and a cascade step's "gameCalculation"). The first byte picks the
// reader and the theme; the rest is the frame.
#include <cstddef>
#include <cstdint>
#include <string>

#include <rapidjson/document.h>

#include "game/framework/net/ReplyRead.h"
#include "game/slot/RoomState.h"
#include "game/slot/SpinState.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Frame mainLoop;
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    rapidjson::Document frame;
    if (!ReplyRead::parse(frame, reinterpret_cast<const char*>(data + 1), size - 1)) return 0;
    if (selector % 3 == 0) {
        RoomState::read(frame);
        return 0;
    }
    static const char* const kThemes[] = {"normal", "vampire", "dragon", "egypt"};
    SpinState spin;
    spin.bets = {100, 1000};
    spin.lineCount = 25;
    spin.maxLines = 25;
    int deduction = 0;
    const int balance = 1000000;
    fuzz::check(spin.begin(balance, deduction), "a funded spin starts");
    spin.prepareRequest();
    SpinState::Effects fx;
    const char* type = selector % 3 == 1 ? SpinState::kCascade : "gameEnd";
    spin.onAnswer(type, frame, balance - deduction, kThemes[(selector >> 2) % 4], fx);
    // A second answer to the same request is either a cascade step or dropped; it must read too.
    SpinState::Effects again;
    spin.onAnswer(type, frame, balance - deduction, kThemes[(selector >> 2) % 4], again);
    return 0;
}
