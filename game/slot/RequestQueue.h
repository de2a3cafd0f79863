#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The table's request popups (red envelopes "9", friend requests "10",
// free-spin gifts "11"), shown one at a time, newest first. Red envelopes
// age with the poll and go when their life is over; the others wait.
class RequestQueue {
public:
    static constexpr float kLife = 20.0f;

    struct Request {
        std::string type;
        std::unordered_map<std::string, std::string> fields;
        float life = kLife;
        std::string field(const std::string& key) const {
            auto it = fields.find(key);
            return it == fields.end() ? std::string() : it->second;
        }
    };

    static Request redEnvelope(const std::string& sendUserCode, const std::string& giftCode,
                               const std::string& sendUserName);
    static Request friendRequest(const std::string& touxiangCode, const std::string& sendUserName,
                                 const std::string& requestUserCode);
    static Request freeSpinGift(const std::string& addTouxiangCode, const std::string& addUserName);

    void push(Request request) { list_.push_back(std::move(request)); }
    // The newest request, taken off the list; none when empty.
    std::optional<Request> takeNewest();
    // A poll tick `seconds` after the previous one: red envelopes age, and
    // those whose life is over are dropped.
    void age(float seconds);

    bool empty() const { return list_.empty(); }
    size_t size() const { return list_.size(); }
    const std::vector<Request>& list() const { return list_; }
    // No request popup is open.
    bool idle() const { return idle_; }
    void setIdle(bool idle) { idle_ = idle; }

private:
    std::vector<Request> list_;
    bool idle_ = true;
};
