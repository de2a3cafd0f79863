#pragma once
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// The gift shop's record and the rules its rows follow, without a scene.
namespace GiftOffers {

// One element of "result"; every value a string, a missing key empty.
struct Offer {
    std::string giftType, giftCode, giftName, money, moneyType, giftMoney;
};

// One element of the AccessTpye 1 "param" array.
struct Record {
    std::string totalmoney, coin, seeUserCode;
    std::vector<Offer> offers;
};
Record read(const rapidjson::Value& record);

enum class List { Featured, Chips, None };
// "1" featured, "0" chips, anything else not shown.
List listOf(const Offer& offer);

// The icon layout "give_gift/gift_%s_pel.csb" of a safe code; empty otherwise.
std::string iconLayout(const std::string& giftCode);
// A row takes space only when its code is safe and its icon layout exists.
bool shown(const Offer& offer, const std::function<bool(const std::string&)>& exists);

// Background opacity of the row at `index` of its list: every second row,
// starting with the first, is transparent.
int rowOpacity(size_t index, int own);

// The "N_GIVETOUSER" text of a confirmed gift: "self,receiver,code,amount",
// the amount "money" read checked for chips and "0" for a featured gift.
// Empty when the receiver or the gift code is not a safe code.
std::string giftText(const std::string& receiver, const Offer& offer);

} // namespace GiftOffers
