/*
 * Pure functions that decide where the chat list rests and what a touch does to it, working from
 * measurements and hit results the caller passes in, with no state kept between calls.
 */
#include "game/social/ChatRules.h"

#include <cmath>

namespace ChatRules {

float restY(float contentHeight, float viewHeight, float minOffsetY) {
    return contentHeight < viewHeight ? minOffsetY : 0.0f;
}

bool follows(float offsetY, float rest) { return std::fabs(offsetY - rest) < kFollowDistance; }

bool takesTouch(bool listVisible, bool insidePanel) { return listVisible || insidePanel; }

TouchEnd touchEnd(bool listVisible, bool beganInList, bool endedInList, bool beganInPanel, bool endedInPanel) {
    if (listVisible) {
        if (!endedInList && !beganInList) return TouchEnd::Close;
        if (beganInPanel && endedInPanel) return TouchEnd::Close;
        // A drag within the list but off the panel ends here.
        return TouchEnd::Nothing;
    }
    return endedInPanel ? TouchEnd::Open : TouchEnd::Nothing;
}

} // namespace ChatRules
