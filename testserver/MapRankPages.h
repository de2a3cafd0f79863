#pragma once
#include <memory>
#include <string>

#include "testserver/Server.h"

namespace testserver {

// The adventure map's progress ("singledata.asp", the user code alone; read
// only) and the rankings ("rankingList.asp", signed, "enterType" 1 chips, 2
// popularity, 3 gifts; each kind its own rows, the asking player 57th).
class MapRankPages {
public:
    // Five levels, three open, cards 1 and 3 of level 1 and card 2 of level 2.
    static constexpr const char* kProgress =
        R"({"checkpoint":3,"goldCardArray":{"l1":[{"cardLevel":1},{"cardLevel":3}],"l2":[{"cardLevel":2}],)"
        R"("l3":[],"l4":[],"l5":[]}})";
    static constexpr int kDefaultRows = 11;

    static std::shared_ptr<MapRankPages> install(Server& server);

    // The "param" object the progress page answers.
    void setProgress(const std::string& paramObject);
    // The progress page's "code" (the same "param" goes with any code).
    void setProgressCode(const std::string& code);
    // The account's open levels become at least `count`: its progress answers
    // that "checkpoint" when the "param" object's own is lower.
    void openLevels(const std::string& userCode, int count);
    // How many rows each ranking answers (0 gives an empty "top").
    void setRows(int rows);
    int rankingRequests() const;

    struct State;

private:
    explicit MapRankPages(Server& server);
    Reply progress(const Request& r);
    Reply ranking(const Request& r);

    Server& server_;
    std::shared_ptr<State> state_;
};

} // namespace testserver
