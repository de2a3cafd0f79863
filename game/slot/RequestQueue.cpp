/*
 * Holds popup requests in the order they were pushed: the builders tag each with a type and its
 * named fields, and takeNewest() takes from the back.
 */
#include "game/slot/RequestQueue.h"

#include <algorithm>

RequestQueue::Request RequestQueue::redEnvelope(const std::string& sendUserCode, const std::string& giftCode,
                                                const std::string& sendUserName) {
    Request r;
    r.type = "9";
    r.fields = {{"sendUserCode", sendUserCode}, {"giftCode", giftCode}, {"sendUserName", sendUserName}};
    return r;
}

RequestQueue::Request RequestQueue::friendRequest(const std::string& touxiangCode, const std::string& sendUserName,
                                                  const std::string& requestUserCode) {
    Request r;
    r.type = "10";
    r.fields = {{"touxiangCode", touxiangCode}, {"sendUserName", sendUserName}, {"requestUserCode", requestUserCode}};
    return r;
}

RequestQueue::Request RequestQueue::freeSpinGift(const std::string& addTouxiangCode, const std::string& addUserName) {
    Request r;
    r.type = "11";
    r.fields = {{"addTouxiangCode", addTouxiangCode}, {"addUserName", addUserName}};
    return r;
}

std::optional<RequestQueue::Request> RequestQueue::takeNewest() {
    if (list_.empty()) return std::nullopt;
    Request r = std::move(list_.back());
    list_.pop_back();
    return r;
}

void RequestQueue::age(float seconds) {
    // Only type "9" loses life, so the other types keep their full 20 and are not erased below.
    for (Request& r : list_)
        if (r.type == "9") r.life -= seconds;
    // A life of exactly 0 is over: polls 5 seconds apart drop an envelope on the fourth one.
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](const Request& r) { return r.life <= 0; }), list_.end());
}
