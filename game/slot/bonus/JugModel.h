#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The jug pick's state without a scene: the prizes the list fixed, the index
// of the next pick's prize, the picks left, the jugs left in the row and which
// request a failure repeats. The server decides every prize; the model only
// says which one a pick reveals and what comes after it.
class JugModel {
public:
    // The reveal of one pick: the prize when the index lies inside the list.
    struct Reveal {
        bool known = false;
        std::string prize;
        bool last = false;  // no picks left: the game ends after it
    };
    // What a reply's elements set, for the labels.
    struct Labels {
        std::string multiplier;        // "font_sum"
        bool balanceSent = false;
        std::string balance;           // "totalMoney"
        bool winSent = false;
        std::string win;               // "font_end"
        bool remainSent = false;
        int remain = 0;                // picks left, for "txt_remain"
    };

    // The list reply's elements ("param"), in order.
    Labels onList(const rapidjson::Value& param);
    // A spin reply: the remembered jug's reveal first (once per reply, with
    // the picks left before it), then the elements in order.
    Reveal onSpin(const rapidjson::Value& param, Labels& labels);
    // A tap: true asks for a spin; false is the last pick, revealed by `last`.
    bool needsSpin() const { return picksLeft_ > 0; }
    Reveal lastPick() const { return reveal(); }
    // A failure's OK: the spin once a prize index is known, else the list.
    bool retrySpin() const { return prizeIndex_ >= 0; }

    // The row: dealt full; each broken jug leaves it (after its break), and the
    // one that empties it asks for a new deal.
    void deal(int jugs) { jugsLeft_ = jugs; }
    bool jugLeft() { return --jugsLeft_ <= 0; }

    // "txt_remain": picks left + 1 while playing.
    static std::string remainText(int picksLeft) { return std::to_string(picksLeft + 1); }

    int picksLeft() const { return picksLeft_; }
    int prizeIndex() const { return prizeIndex_; }
    int jugsLeft() const { return jugsLeft_; }
    const std::vector<std::string>& prizes() const { return prizes_; }

private:
    Reveal reveal() const;
    void fold(const rapidjson::Value& element, bool list, Labels& labels);

    int picksLeft_ = 0;
    int prizeIndex_ = -1;
    int jugsLeft_ = 0;
    std::vector<std::string> prizes_;
};
