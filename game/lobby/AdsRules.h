#pragma once
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

class ZQMData;

// One promotion of the start-up ads reply.
struct AdPage {
    std::string sort;         // "advertisementSort"; empty: the record is never shown
    bool hasCode = false;
    std::string code;         // "advertisementCode": a level number or a product code
    int levelType = 1;        // "checkType" "1": single-player (2), else multi-seat (1)
    bool hasBigType = false;
    std::string bigType;      // "0" go to the level, "1" buy, else close
};

// What the start-up ads do, without a scene: the reply, the retry budget, the
// walk over the promotions and the once-per-run flag.
class AdsRules {
public:
    static constexpr int kAttempts = 3;          // transport failures, in all
    static constexpr float kRetryPause = 2.0f;   // seconds between attempts
    static constexpr size_t kSortLength = 32;

    enum class Next { Close, Wheel, Show };

    // A failed attempt; true while another is due.
    bool failed() { return ++failures_ < kAttempts; }
    int failures() const { return failures_; }

    // A parsed body. Anything but an object with "code" closes. Stores the
    // offer codes in `data`; the "code" value itself is not compared.
    Next apply(const rapidjson::Value& reply, ZQMData& data);

    // The layout of a sort, or "" when the sort is not a safe code.
    static std::string layoutFile(const std::string& sort);

    // The page to show now: from the current index, skips the records whose
    // layout is missing (`exists` false) or unsafe. Null once none remain or
    // while the run's promotions are over (`firstEntry` false).
    const AdPage* current(bool firstEntry, const std::function<bool(const std::string&)>& exists);
    void advance() { ++index_; }
    bool remaining() const { return index_ < count_; }

    int index() const { return index_; }
    int count() const { return count_; }
    bool hadRoulette() const { return roulette_ == "1"; }
    const std::vector<AdPage>& pages() const { return pages_; }

    // Every end of the ads: promotions are over for this run.
    static void finish(ZQMData& data);

private:
    std::vector<AdPage> pages_;
    std::string roulette_ = "0";
    int index_ = 0;
    int count_ = 1;
    int failures_ = 0;
};
