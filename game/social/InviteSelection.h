#pragma once
#include <string>
#include <vector>

// The invitation list's marks, in list order, without a scene: the count, the
// select-all mode (the next select-all selects every row when true) and the
// codes an invitation names.
class InviteSelection {
public:
    // A row with the mark's first state (the layout's visibility); its index.
    size_t add(const std::string& userCode, bool marked);
    // Flips one mark and sets the mode to select-all.
    void toggle(size_t row);
    // Sets one mark; the count changes only when the mark does.
    void set(size_t row, bool marked);
    // Every mark to the mode, then the mode flips.
    void selectAll();

    bool marked(size_t row) const { return row < rows_.size() && rows_[row].marked; }
    int count() const { return count_; }
    bool selectAllMode() const { return selectAll_; }
    size_t size() const { return rows_.size(); }
    // The marked rows' codes, in list order.
    std::vector<std::string> chosen() const;

private:
    struct Row {
        std::string code;
        bool marked = false;
    };
    std::vector<Row> rows_;
    int count_ = 0;
    bool selectAll_ = true;
};
