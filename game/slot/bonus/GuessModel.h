#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

// The double-up's rules without a scene: the "guess.asp" body and its log
// line, the card pictures and the pile, and folding a reply into what the
// popup does next.
class GuessModel {
public:
    static constexpr const char* kPage = "guess.asp";
    static constexpr const char* kTag = "guess";
    static constexpr int kRed = 1;
    static constexpr int kBlack = 0;
    static constexpr int kDialogTips = 0;
    static constexpr int kDialogConnectionLost = 3;
    static constexpr int kDialogZ = 4;

    // Keys in the server's order; the colour is "1" red, "0" black.
    static std::string body(const std::string& userCode, const std::string& bigType, int colour,
                            const std::string& md5);
    // The same line for the log, the signature masked.
    static std::string logBody(const std::string& userCode, const std::string& bigType, int colour);

    // "quorvel/card/pk_%d_%s.png": 2 to 6 from the generator's number, "RT" or "BT".
    static std::string cardPicture(unsigned random, int colour);
    // Where card n of the pile lies: 2 px left and 2 px up per card.
    static engine::Vec2 pilePosition(int n);

    enum class Result {
        Settled,    // the server decided: a card shows
        Refused,    // a code other than "0001", or no "param" array: "msg" in a tips dialog
        Undecided,  // a "0001" without "getMoney", or a reply that is not a JSON object
        Transport,  // no connection: the connection-lost dialog
    };
    struct Outcome {
        Result result = Result::Transport;
        int amount = 0;       // the new stake, on Settled only
        bool won = false;
        int shownColour = kBlack;
        int dialogType = kDialogConnectionLost;  // on every result but Settled
        std::string dialogText;                  // shown on the tips dialog only
        // After the card (Settled) or the dialog's OK: all three buttons, or none.
        bool buttonsBack = true;
    };
    // `stake` stays the amount of every result but Settled.
    static Outcome fold(bool transportOk, const std::vector<char>& reply, int stake, int colour);
};
