/*
 * Turns the ads reply into a list of pages and decides what comes next, without touching any node.
 * apply fills the list and the offer codes; current then finds the first showable page from index_
 * on, and the caller moves past it with advance. index_ is kept between calls, so a walk resumes
 * where it stopped.
 */
#include "game/lobby/AdsRules.h"

#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/ReplyRead.h"

namespace {

AdPage readPage(const rapidjson::Value& record) {
    AdPage page;
    if (!record.IsObject()) return page;
    page.sort = ReplyRead::getText(record, "advertisementSort");
    if (ReplyRead::has(record, "advertisementCode")) {
        page.hasCode = true;
        page.code = ReplyRead::getText(record, "advertisementCode");
        page.levelType = ReplyRead::getText(record, "checkType") == "1" ? 2 : 1;
    }
    if (ReplyRead::has(record, "bigType")) {
        page.hasBigType = true;
        page.bigType = ReplyRead::getText(record, "bigType");
    }
    return page;
}

} // namespace

AdsRules::Next AdsRules::apply(const rapidjson::Value& reply, ZQMData& data) {
    if (!reply.IsObject() || !ReplyRead::has(reply, "code")) return Next::Close;
    Next next = Next::Close;
    const rapidjson::Value& param = ReplyRead::httpParam(reply);
    for (const auto& element : param.GetArray()) {
        if (!element.IsObject()) continue;
        // With several elements the last one decides the wheel flag, the pages and the result,
        // while an offer code from an earlier element stays unless a later one carries its own.
        roulette_ = ReplyRead::getText(element, "isHadRoulette");
        if (ReplyRead::has(element, "DiscountCode")) data.discountProductCode = ReplyRead::getText(element, "DiscountCode");
        if (ReplyRead::has(element, "NomoneyCode")) data.noMoneyProductCode = ReplyRead::getText(element, "NomoneyCode");
        pages_.clear();
        const rapidjson::Value& list = ReplyRead::getArray(element, "Advertisement");
        for (const auto& record : list.GetArray()) pages_.push_back(readPage(record));
        count_ = static_cast<int>(pages_.size());
        // A wheel takes precedence over pages, which stay stored for a later current call.
        if (hadRoulette()) next = Next::Wheel;
        else next = remaining() ? Next::Show : Next::Close;
    }
    return next;
}

std::string AdsRules::layoutFile(const std::string& sort) {
    if (!SlotFunction::isSafeCode(sort, kSortLength)) return "";
    return "Moneyless/Moneyless" + sort + ".json";
}

const AdPage* AdsRules::current(bool firstEntry, const std::function<bool(const std::string&)>& exists) {
    if (!firstEntry) return nullptr;
    for (; index_ < count_; ++index_) {
        // count_ starts at 1 while pages_ is empty, so before a reply has filled them this check,
        // not the loop bound, keeps the access in range.
        if (index_ >= static_cast<int>(pages_.size())) return nullptr;
        const AdPage& page = pages_[index_];
        if (page.sort.empty()) continue;
        const std::string file = layoutFile(page.sort);
        if (!file.empty() && exists(file)) return &page;
    }
    return nullptr;
}

void AdsRules::finish(ZQMData& data) { data.firstLobbyEntry = false; }
