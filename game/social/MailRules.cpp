/*
 * Turns mail data and server answers into plain decisions without touching a node.
 * MailRecord::read pulls out the texts, the small predicates compare them with fixed codes, and
 * operationOutcome folds one answer into an Outcome for the caller to carry out. Nothing is kept
 * between calls.
 */
#include "game/social/MailRules.h"

#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"

using SocialNodes::ReplyState;

MailRecord MailRecord::read(const rapidjson::Value& record) {
    MailRecord m;
    m.theme = ReplyRead::getText(record, "theme");
    m.selfid = ReplyRead::getText(record, "selfid");
    m.descript = ReplyRead::getText(record, "descript");
    m.prieCode = ReplyRead::getText(record, "prieCode");
    m.isDeal = ReplyRead::getText(record, "isDeal");
    m.issueTime = ReplyRead::getText(record, "issueTime");
    m.exchCode = ReplyRead::getText(record, "exchCode");
    m.sendPeople = ReplyRead::getText(record, "sendPeople");
    return m;
}

namespace MailRules {

Picture rowPicture(const std::string& prieCode) {
    if (prieCode.empty() || prieCode == "0") return Picture::Money;
    // The code becomes part of a file name.
    return SlotFunction::isSafeCode(prieCode) ? Picture::Gift : Picture::None;
}

std::string giftLayout(const std::string& prieCode) {
    // Asking rowPicture first keeps a code that isSafeCode refuses out of the path; an accepted
    // "7" gives "give_gift/gift_7_pel.csb".
    if (rowPicture(prieCode) != Picture::Gift) return "";
    return "give_gift/gift_" + prieCode + "_pel.csb";
}

bool showsNew(const std::string& isDeal) { return isDeal == "0"; }

bool showsReceive(const std::string& prieCode, const std::string& isDeal) {
    return prieCode != "0" && isDeal == "0";
}

// An unread "3" passes both this test and showsReceive, while an unread "0" passes only this one.
bool marksReadOnOpening(const std::string& prieCode, const std::string& isDeal) {
    return isDeal == "0" && (prieCode == "0" || prieCode == "3");
}

Outcome operationOutcome(const std::string& tag, ReplyState state, const rapidjson::Value& reply) {
    Outcome out;
    const bool receiving = tag == "getgold";
    // Without a readable answer neither dealt flag is set, and only "getgold" asks for a dialog.
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        out.transportFailed = state == ReplyState::TransportFailed;
        out.parseError = state == ReplyState::Unparsable;
        if (receiving) out.dialog = Outcome::Dialog::ConnectionLost;
        return out;
    }
    if (state == ReplyState::Ok && ReplyRead::isSuccess(reply)) {
        bool credited = false;
        for (const auto& element : ReplyRead::httpParam(reply).GetArray()) {
            const rapidjson::Value* money = ReplyRead::find(element, "totalMoney");
            if (!money) continue;
            // A balance that does not read as an integer sets none.
            const int balance = ReplyRead::asInt(money, 1);
            // Two reads with different fallbacks tell a number from a failed read: 500 gives 500
            // twice, unreadable text gives 1 and then 2 and is skipped, and a genuine 1 still
            // counts.
            if (balance != ReplyRead::asInt(money, 2)) continue;
            out.balances.push_back(balance);
            credited = true;
        }
        // One message for the answer, however many elements carry a balance.
        if (receiving && credited) {
            out.dialog = Outcome::Dialog::Message;
            out.text = ReplyRead::msg(reply);
        }
        // Success settles detail and row even when no element carried a balance.
        out.detailDealt = out.rowDealt = true;
        return out;
    }
    if (receiving) {
        out.dialog = Outcome::Dialog::Message;
        out.text = ReplyRead::msg(reply);
    }
    // A refusal settles the detail alone; rowDealt stays false.
    out.detailDealt = true;
    return out;
}

} // namespace MailRules
