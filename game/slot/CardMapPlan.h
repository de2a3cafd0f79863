#pragma once

// The treasure map popup's timers, kept apart from its nodes. Times are seconds
// from opening. A piece lands 1 s after a new-piece map opens; a complete map is
// then revealed at 150 px a second. Only a complete map in new-piece mode shows
// the coin banner and credits the coins, since a partial map has won nothing.
struct CardMapPlan {
    static constexpr float kLandSeconds = 1.0f;
    static constexpr float kRevealSpeed = 150.0f;  // px per second
    static constexpr float kBannerToMoney = 1.0f;

    // In.
    bool layoutExists = true;
    bool newPiece = false;
    bool complete = false;
    int coins = 0;
    int pieces = 0;        // owned, from the level data
    int layoutPieces = 0;  // "map_%d" children the layout has
    float revealWidth = 0; // the completion picture's width

    // Out, after plan().
    int piecesShown = 0;     // the ones that exist; the rest are skipped
    bool landing = false;    // the last piece flies into its place
    bool reveal = false;
    float closableAt = 0;
    bool banner = false;     // "cardMap_win.csb", effect 20
    float moneyAt = -1;      // "N_SETMONEY"; -1 for none
    float closeAt = 0;
    bool endsStep = false;   // the destructor ends the queue step

    void plan();

    // One frame of the reveal: the new width, and whether it reached the full width.
    static float revealStep(float width, float dt, float fullWidth, bool& done);
};
