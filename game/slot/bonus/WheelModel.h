#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The bonus wheel's rules without a scene: the turn to a sector, the sector
// and count texts, the "roulette.asp" bodies, folding a reply into the wheel's
// state and choosing the dialog of a failure.
class WheelModel {
public:
    static constexpr const char* kPage = "roulette.asp";
    static constexpr const char* kListTag = "Fruit_List";
    static constexpr const char* kSpinTag = "Fruit_Get";
    static constexpr int kCloseTag = 15;   // a dialog whose OK closes the wheel
    static constexpr int kRetryTag = 16;   // a dialog whose OK sends the request again
    static constexpr int kDialogTips = 0;
    static constexpr int kDialogConnectionLost = 3;
    static constexpr float kTurnSeconds = 5.0f;
    static constexpr float kTurnPause = 1.0f;  // before and after the turn
    static constexpr float kFullTurns = 1080.0f;

    // The disc's move from `rotation` so that sector `index` stops under the
    // pointer. No sectors: no turn. An index outside -1..n-1 is reduced modulo n.
    struct Turn {
        bool turns = false;
        int index = 0;      // the sector it stops on (after reduction)
        float delta = 0;    // degrees forward
        float target = 0;   // rotation at the stop
        int ticks = 0;      // tick callbacks during the turn
    };
    static Turn rollToIndex(int sectors, float rotation, int index);

    // A sector value drawn one character per line: longer than 3 characters it
    // loses its last 3 and gets "K". Empty for an empty value (the old
    // characters stay).
    static std::vector<std::string> sectorCharacters(const std::string& money);
    // The spins-left label: n + 1 for n >= 0, else "0".
    static std::string countText(int n);

    // Who asks: the lobby wheel, or the slot wheel with its spin's bet and lines.
    struct Request {
        bool lobby = true;
        std::string bet;
        std::string lines;
        int level = 0;          // "checkpoint"
        bool multiLevel = true; // "checkType" "0", else "1"
        std::string md5;
        std::string userCode;
    };
    // The request of the signed-in player at the current level.
    static Request forPlayer(bool lobby, const std::string& bet, const std::string& lines);
    // The first request (the list), sent on entering.
    static std::string firstBody(const Request& request);
    // Every later one: a spin once the layout is built, else the list again.
    static std::string linkBody(const Request& request, bool loaded);

    // What the replies have told the wheel so far.
    struct State {
        bool lobby = true;
        long long totalWin = 0;
        int spinsLeft = 0;
        std::string winText = "0";
        std::string multiplierText = "0";
        std::string friendsText = "0";
        std::string vipText = "0";
        std::string productId;
        std::string balanceText;
        bool balanceSent = false;   // some reply carried "totalMoney"
        std::string shownMultiplier;
        int countdown = 0;          // "surplusTime"
    };
    enum class Stage { List, Spin };
    // What one successful reply asks of the wheel.
    struct Outcome {
        bool endNow = false;         // a slot list without "isHadRoul": end, no turn
        bool turn = false;
        int index = 0;               // the last index sent
        std::vector<std::string> sectors;  // "money" by sector; later elements win
        bool showCount = false;
        int count = -1;              // the argument of the count label
    };
    // `param` is the reply's "param" array; call only for code "0001" with at
    // least one object in it.
    static Outcome fold(State& state, Stage stage, const rapidjson::Value& param);
    // True when "param" holds an object to apply.
    static bool hasElement(const rapidjson::Value& reply);

    // How a reply went before folding.
    enum class Failure { None, Transport, NotJson, NoCode, Code };
    static Failure classify(bool transportOk, const std::vector<char>& body, rapidjson::Document& reply);
    struct Dialog {
        int type = kDialogConnectionLost;
        int tag = kRetryTag;
        std::string text;           // shown on type 0 only
    };
    static Dialog failureDialog(Stage stage, bool lobby, Failure failure, const rapidjson::Value& reply);
    // The analytics detail of a transport failure.
    static const char* failureDetail(Stage stage) { return stage == Stage::List ? "Fruit onEnter" : "Fruit"; }
};
