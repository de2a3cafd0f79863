/*
 * Keeps each row's mark and a running count in step, so the count needs no scan.
 */
#include "game/social/InviteSelection.h"

size_t InviteSelection::add(const std::string& userCode, bool marked) {
    rows_.push_back({userCode, marked});
    if (marked) ++count_;
    return rows_.size() - 1;
}

void InviteSelection::toggle(size_t row) {
    if (row >= rows_.size()) return;
    rows_[row].marked = !rows_[row].marked;
    count_ += rows_[row].marked ? 1 : -1;
    selectAll_ = true;
}

void InviteSelection::set(size_t row, bool marked) {
    // Setting a mark to its present value leaves the count alone; selectAll relies on this for
    // rows already in the wanted state.
    if (row >= rows_.size() || rows_[row].marked == marked) return;
    rows_[row].marked = marked;
    count_ += marked ? 1 : -1;
}

void InviteSelection::selectAll() {
    for (size_t i = 0; i < rows_.size(); ++i) set(i, selectAll_);
    selectAll_ = !selectAll_;
}

std::vector<std::string> InviteSelection::chosen() const {
    std::vector<std::string> out;
    for (const Row& r : rows_)
        if (r.marked) out.push_back(r.code);
    return out;
}
