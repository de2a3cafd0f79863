/*
 * Turns a gift shop reply into plain records and answers what a row needs to know: its list, its
 * icon, whether it is shown and what text a confirmed gift sends. read comes first; the other
 * functions work on its offers and keep no state.
 */
#include "game/social/GiftOffers.h"

#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/social/SocialRequests.h"

namespace GiftOffers {

Record read(const rapidjson::Value& r) {
    Record out;
    out.totalmoney = ReplyRead::getText(r, "totalmoney");
    out.coin = ReplyRead::getText(r, "coin");
    out.seeUserCode = ReplyRead::getText(r, "seeUserCode");
    for (const auto& o : ReplyRead::getArray(r, "result").GetArray()) {
        // Elements that are not objects are dropped, so offers can be shorter than "result", but
        // the order stays.
        if (!o.IsObject()) continue;
        Offer offer;
        offer.giftType = ReplyRead::getText(o, "giftType");
        offer.giftCode = ReplyRead::getText(o, "giftCode");
        offer.giftName = ReplyRead::getText(o, "giftName");
        offer.money = ReplyRead::getText(o, "money");
        offer.moneyType = ReplyRead::getText(o, "moneyType");
        offer.giftMoney = ReplyRead::getText(o, "giftMoney");
        out.offers.push_back(std::move(offer));
    }
    return out;
}

List listOf(const Offer& offer) {
    if (offer.giftType == "1") return List::Featured;
    if (offer.giftType == "0") return List::Chips;
    return List::None;
}

std::string iconLayout(const std::string& giftCode) {
    if (!SlotFunction::isSafeCode(giftCode)) return "";
    return "give_gift/gift_" + giftCode + "_pel.csb";
}

bool shown(const Offer& offer, const std::function<bool(const std::string&)>& exists) {
    const std::string file = iconLayout(offer.giftCode);
    // An empty path or an empty exists function hides the row before any lookup is made.
    return !file.empty() && exists && exists(file);
}

int rowOpacity(size_t index, int own) { return index % 2 == 0 ? 0 : own; }

std::string giftText(const std::string& receiver, const Offer& offer) {
    if (!SlotFunction::isSafeCode(receiver) || !SlotFunction::isSafeCode(offer.giftCode)) return "";
    const bool chips = listOf(offer) == List::Chips;
    // Chips whose money fails the check are sent with 0. A chips offer with money "500" gives 500;
    // a featured one with the same money gives 0.
    const long long amount = chips ? SocialRequests::checkedInt(offer.money).value_or(0) : 0;
    return "self," + receiver + "," + offer.giftCode + "," + std::to_string(amount);
}

} // namespace GiftOffers
