#pragma once
#include <cstddef>
#include <unordered_map>

// The card levels of the running level: symbol code -> level (1 for a gold
// card the player holds here, 0 when absent). One store at a time, made by a
// table's init and freed by that table alone: on a rejoin the old table dies
// after the new one has made and filled its store, and its late release must
// not take the new table's cards with it.
class LevData {
public:
    // A fresh, empty store owned by `owner` (the table making it).
    static void Init(const void* owner = nullptr);
    // The store, or null outside a level.
    static LevData* getInstance();
    // Frees the store only when `owner` made it.
    static void Release(const void* owner = nullptr);

    // Each works on the current store; with none, nothing is stored and every
    // level reads 0.
    static int findCardLevById(int code);
    static void setCardLevById(int code, int level);
    static void clearCardVec();

    const void* owner() const { return owner_; }
    size_t size() const { return levels_.size(); }

private:
    explicit LevData(const void* owner) : owner_(owner) {}

    const void* owner_;
    std::unordered_map<int, int> levels_;
};
