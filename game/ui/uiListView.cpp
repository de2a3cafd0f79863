/*
 * Passes a jump on to the list, ignoring null lists.
 */
#include "game/ui/uiListView.h"

#include "engine/widgets/ListView.h"

void uiListView::jumpToDestination(engine::ListView* list, const engine::Vec2& position) {
    if (list) list->jumpToDestination(position);
}
