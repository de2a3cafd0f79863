/*
 * Refuses while loading_ is set, so each true needs a later answered().
 */
#include "game/social/PanelPaging.h"

bool PanelPaging::request() {
    if (loading_) return false;
    loading_ = true;
    return true;
}
