#pragma once
#include <deque>

#include "engine/core/Value.h"

// The banners that slide into the table one at a time, oldest first: another
// player's jackpot ("MsgType" 0), task progress (1) and task reward (2).
class BannerQueue {
public:
    using Banner = engine::ValueMap;

    // Queued in front; true when it is the only one, so it shows now.
    bool addMsg(Banner banner);
    // The banner on show (the last of the list); null when empty.
    const Banner* current() const { return list_.empty() ? nullptr : &list_.back(); }
    // The banner on show ended (or could not be made): true when another
    // is now current and shows.
    bool MsgProcess();

    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }

private:
    std::deque<Banner> list_;
};
