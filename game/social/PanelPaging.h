#pragma once

// Paging of the panel's list pages: ten rows a page, one request out at a time.
class PanelPaging {
public:
    static constexpr int kRowsPerPage = 10;

    // Marks a request out; false (send nothing) while one already is.
    bool request();
    // Any answer, success or not.
    void answered() { loading_ = false; }
    void advance() { ++page_; }
    int page() const { return page_; }
    // The first row the next request asks for.
    int firstRow() const { return page_ * kRowsPerPage; }
    bool loading() const { return loading_; }

private:
    int page_ = 0;
    bool loading_ = false;
};
