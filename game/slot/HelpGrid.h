#pragma once
#include <string>
#include <vector>

// The pay-table page's geometry, kept apart from its nodes: the panels' heights,
// the columns, the row gap, the closing line's height and the scroll view's size
// in; the inner container's size and each panel's centre out. The first panel
// is the header, centred at the top; the others fill rows of `columns` below it.
struct HelpGrid {
    struct Point {
        float x = 0;
        float y = 0;
    };

    // In.
    std::vector<float> panelHeights;  // one per symbol entry, in display order
    int columns = 3;
    float gap = 10;
    float lineHeight = 0;  // the closing line's height; 0 when the page has none
    float viewWidth = 0;
    float viewHeight = 0;

    // Out, after layout().
    float innerWidth = 0;
    float innerHeight = 0;
    std::vector<Point> positions;  // panel centres in the inner container
    Point linePosition;            // bottom centre of the closing line

    void layout();

    // One pay line of a panel's text area: its label ("5:") and its y.
    struct PayLine {
        std::string label;
        int count = 0;
        float y = 0;
    };
    // The lines for the pay keys present (counts 5 to 1, in that order) in a text
    // area of the given height: r = whole part of (height / n), line k at r (k + 0.5).
    static std::vector<PayLine> payLines(const std::vector<int>& countsPresent, float areaHeight);
};
