/*
 * Computes the pay-table page in two passes: the first adds up the inner height, the second walks
 * down from the top and places the panel centres. Y grows upward, so the closing line rests at 0
 * and the header is at the top.
 */
#include "game/slot/HelpGrid.h"

#include <algorithm>
#include <cmath>

void HelpGrid::layout() {
    positions.clear();
    const int cols = std::max(1, columns);
    float h = 0;
    for (size_t i = 0; i < panelHeights.size(); ++i) {
        // A row adds the height of its first panel alone; with 3 columns those are panels 1, 4, 7
        // and so on.
        if (i == 0) h += panelHeights[i];
        else if ((i - 1) % cols == 0) h += gap + panelHeights[i];
    }
    linePosition = {viewWidth / 2, 0};
    h += lineHeight;
    // A short page is stretched to the view, so its header still starts at the top edge.
    h = std::max(h, viewHeight);
    innerWidth = viewWidth;
    innerHeight = h;
    if (panelHeights.empty()) return;

    positions.push_back({innerWidth / 2, h - panelHeights[0] / 2});
    h -= panelHeights[0];
    for (size_t i = 1; i < panelHeights.size(); ++i) {
        const size_t j = i - 1;
        const float ph = panelHeights[i];
        const float x = innerWidth / cols * (static_cast<float>(j % cols) + 0.5f);
        // Rows above are counted with this panel's own height, so the panels below the header must
        // share one height. With 3 columns, panel 5 has j = 4: row 1, middle column.
        const float y = h - (static_cast<float>(j / cols) * (gap + ph) + ph / 2);
        positions.push_back({x, y});
    }
}

std::vector<HelpGrid::PayLine> HelpGrid::payLines(const std::vector<int>& countsPresent, float areaHeight) {
    std::vector<PayLine> lines;
    if (countsPresent.empty()) return lines;
    // For a height of 100 and three counts r is 33, so the lines sit at 16.5, 49.5 and 82.5, the
    // first count lowest.
    const float r = std::floor(areaHeight / static_cast<float>(countsPresent.size()));
    for (size_t k = 0; k < countsPresent.size(); ++k) {
        PayLine line;
        line.count = countsPresent[k];
        line.label = std::to_string(countsPresent[k]) + ":";
        line.y = r * (static_cast<float>(k) + 0.5f);
        lines.push_back(line);
    }
    return lines;
}
