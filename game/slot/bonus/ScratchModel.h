#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The scratch lottery's server rules without a scene: the "Wishing.asp"
// bodies, folding the panel's and a card's replies, the dialogs of a failure
// and the balance a card's result shows.
class ScratchModel {
public:
    static constexpr const char* kPage = "Wishing.asp";
    static constexpr const char* kTag = "Wishing";
    static constexpr int kPanelData = 0;
    static constexpr int kBuyCard = 1;
    static constexpr int kDialogTips = 0;
    static constexpr int kDialogConnectionLost = 3;
    static constexpr int kDialogFinished = 5;
    static constexpr int kFailedTag = 11;    // its OK closes the panel, or removes the card
    static constexpr int kRefusedTag = 12;   // its OK opens the out-of-chips offer and removes the card

    static std::string body(const std::string& userCode, const std::string& md5, int bigType);

    // Every value arrives as text holding an integer; one that does not hold
    // one is not received (its field keeps its value).
    struct Panel {
        std::string winCode = "0";
        long long jackpot = 0;
        bool hasPrice = false;
        long long price = 0;
        std::string lastWinName;
        long long lastPrize = 0;
        std::string lastHead;        // a head code: it goes through the picture loader's check
    };
    struct Card {
        std::string code;            // empty until received: the empty-code case
        bool hasBalance = false;     // "totalMoney" came
        long long balance = 0;
        bool hasPrice = false;       // "enterMoney" or "admissionFee"
        long long price = 0;
        bool hasJackpot = false;
        long long jackpot = 0;
        bool win = false;            // "isWin" "1"
        std::string msg;
    };

    enum class Failure { None, Transport, NotJson, Refused };
    // `reply` holds the parsed object when the result is None or Refused.
    static Failure classify(bool transportOk, const std::vector<char>& body, rapidjson::Document& reply);
    static void foldPanel(Panel& panel, const rapidjson::Value& reply);
    static void foldCard(Card& card, const rapidjson::Value& reply);

    struct Dialog {
        int type = kDialogConnectionLost;
        int tag = kFailedTag;
        std::string text;            // the tips dialog's only
    };
    // The panel's failures all close it; a card's refusal leads to the offer.
    static Dialog panelDialog(Failure failure, const rapidjson::Value& reply);
    static Dialog cardDialog(Failure failure, const rapidjson::Value& reply);

    // A stored amount text (the scratch price or jackpot) as a checked integer; 0 when it holds none.
    static long long amountOf(const std::string& text);

    // The chips the result step shows: the server's balance, or the current
    // chips when the card never carried one.
    static long long resultChips(const Card& card, long long chips) { return card.hasBalance ? card.balance : chips; }
};
