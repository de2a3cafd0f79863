#pragma once
#include <optional>
#include <string>

#include <rapidjson/document.h>

// The answer to "SendGetRedPage", classified without a scene.
struct LaiseeAnswer {
    enum class Kind {
        Ignore,  // not an object, or no "code"
        Open,    // the opened envelope: caught or missed
        Dialog,  // "0001" or "0002" without "param" and "BackType": the message
    };
    Kind kind = Kind::Ignore;
    bool caught = false;
    std::string head, sender, prize, msg;
    std::optional<int> totalMoney;  // only when the answer has it

    static LaiseeAnswer read(const rapidjson::Value& answer);
};
