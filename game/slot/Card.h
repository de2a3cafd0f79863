#pragma once
#include <functional>
#include <vector>

#include "engine/scene/Node.h"

class CardParent;

// One reel cell: shows one symbol node (built by CardMain) at its centre, and
// the overlays the table lays over it.
class Card : public engine::Node {
public:
    static constexpr int kPopActionTag = 1;

    static Card* create();
    bool init() override;

    // Shows `code` (a slice `stackIndex` of a tall symbol); -1 shows nothing.
    // Overlays always go; the node is rebuilt only when code or index change.
    void Replace_card(int code, int stackIndex);
    // Hides the symbol and forgets the code, so the next Replace_card rebuilds.
    void HideCard();
    // The symbol's win animation; its length in seconds (0 without a symbol).
    float ShowWin();
    void ShowWin(const std::function<void()>& done);
    void StopShowWin();
    // The cascade pop: the symbol shrinks away over a burst; `done` gets the
    // burst sprite (null when its picture is missing). The pop's length in s.
    float ShowPopAniAndHide(const std::function<void(engine::Ref*)>& done);
    void ShowPopAniAndShow();
    bool isPop() const { return pop_; }
    int getLengh() const { return length_; }
    void setLengh(int length) { length_ = length; }
    void AddOther(engine::Node* node);
    void removeOther();
    void ShowLastWin();

    int getCode() const { return code_; }
    int getStackIndex() const { return stackIndex_; }
    CardParent* getSymbol() const { return symbol_; }
    const std::vector<engine::RefPtr<engine::Node>>& getOverlays() const { return overlays_; }

private:
    int code_ = -1;
    int stackIndex_ = -1;
    std::vector<engine::RefPtr<engine::Node>> overlays_;  // children of the cell
    CardParent* symbol_ = nullptr;         // child at z 0
    bool pop_ = false;
    int length_ = 0;
};
