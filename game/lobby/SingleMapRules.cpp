/*
 * Computes the map's tile states and the shrinking chain's rectangle from plain values, without
 * keeping state.
 */
#include "game/lobby/SingleMapRules.h"

#include "game/framework/net/ReplyRead.h"

namespace SingleMapRules {

std::vector<int> cardLevels(const rapidjson::Value& cards) {
    std::vector<int> out;
    if (!cards.IsArray()) return out;
    // A card that is not an object still adds a 0, so positions match the source array.
    for (const auto& card : cards.GetArray()) out.push_back(card.IsObject() ? ReplyRead::getInt(card, "cardLevel") : 0);
    return out;
}

std::vector<Tile> tiles(const rapidjson::Value& param) {
    std::vector<Tile> out;
    if (!param.IsObject()) return out;
    const int open = ReplyRead::getInt(param, "checkpoint", 1);
    const rapidjson::Value* levels = ReplyRead::find(param, "goldCardArray");
    if (!levels || !levels->IsObject()) return out;
    int i = 0;
    for (const auto& member : levels->GetObject()) {
        // Locking goes by position, not by the member's name: with "checkpoint" 3, tiles 0 to 2
        // are open and tile 3 is the first locked one.
        out.push_back({i, i >= open, cardLevels(member.value)});
        ++i;
    }
    return out;
}

engine::Rect chainRect(const engine::Size& size, const engine::Size& texture, const engine::Vec2& speed, float dt,
                       bool farCorner) {
    float w = size.width - dt * speed.x;
    float h = size.height - dt * speed.y;
    // Both sides collapse together, so no negative or one-sided rectangle is returned.
    if (w <= 0 || h <= 0) w = h = 0;
    if (!farCorner) return {0, 0, w, h};
    // For a texture 100 wide and a chain 40 wide, x is 60, which keeps the far edge fixed while
    // the chain shrinks.
    return {texture.width - w, texture.height - h, w, h};
}

} // namespace SingleMapRules
