/*
 * Turns the exit dialog's inputs into plain values that say what to show, without touching a node.
 * The functions keep no state between calls. Exitlayer asks for the picture and the offline panel
 * once, and for the wheel again as its countdown runs. The sizing comes after those rows and that
 * picture exist, because it needs their heights.
 */
#include "game/lobby/ExitRules.h"

#include "game/framework/SlotFunction.h"
#include "game/framework/TextNumber.h"

namespace ExitRules {

// Types 0, 3 and 4 choose only while kind is still -1, so the first of them holds. Rows of types
// 3, 1, 0 therefore end with kind 1.
Picture choosePicture(const std::vector<SignInRewardRow>& rows, const std::function<std::string(int)>& levelPath) {
    Picture picture;
    for (const SignInRewardRow& row : rows) {
        switch (row.type) {
        case 0:
            if (picture.kind == -1) picture.kind = 0;
            break;
        case 3:
            if (picture.kind == -1) {
                picture.kind = 3;
                picture.name = kScratch;
            }
            break;
        case 4:
            if (picture.kind == -1) {
                picture.kind = 4;
                picture.prop = parseIntClamped(row.number);
            }
            break;
        case 1:
        case 2:
            // A level row always wins, the last one most of all.
            picture.kind = row.type;
            picture.name = levelPath(parseIntClamped(row.number));
            break;
        default: break;  // an unknown reward chooses nothing
        }
    }
    return picture;
}

Wheel wheelAtOpen(int countdown) {
    Wheel w;
    w.value = SlotFunction::convertTime(countdown > 0 ? countdown : 0);
    w.valueVisible = countdown > 0;
    w.finishVisible = countdown == 0;
    w.buttonVisible = countdown == 0;
    return w;
}

Wheel wheelAfterTick(int countdown) {
    Wheel w;
    w.value = SlotFunction::convertTime(countdown > 0 ? countdown : 0);
    w.valueVisible = countdown > 0;
    w.finishVisible = countdown <= 0;
    w.buttonVisible = countdown <= 0;
    return w;
}

Offline offline(int chips) {
    Offline o;
    const int amount = chips < 0 ? 0 : chips;
    o.text = SlotFunction::convertEnNub(amount);
    o.valueVisible = amount == 0;
    o.buttonVisible = amount != 0;
    return o;
}

// The growth is never negative. A panel of 200 with excess 50 needs 250: a picture of 180 gives
// grow 50, one of 300 gives height 300 and grow 100.
Sizing size(float panelHeight, float pictureHeight, float excess) {
    const float need = panelHeight + (excess > 0 ? excess : 0);
    Sizing s;
    if (need > pictureHeight) {
        s.grow = need - panelHeight;
        s.panelHeight = need;
    } else {
        s.grow = pictureHeight - panelHeight;
        s.panelHeight = pictureHeight;
    }
    return s;
}

} // namespace ExitRules
