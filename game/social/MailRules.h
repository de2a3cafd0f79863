#pragma once
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "game/social/SocialNodes.h"

// One mail of the "mailinfo.asp" list: every field a text, each optional.
struct MailRecord {
    std::string theme, selfid, descript, prieCode, isDeal, issueTime, exchCode, sendPeople;

    // The members present (strings, or numbers as decimal text); absent ones stay empty.
    static MailRecord read(const rapidjson::Value& record);
};

// The eight texts of one mail, read back by the row and the detail alike.
class MailFields {
public:
    const std::string& getSelfid() const { return record_.selfid; }
    const std::string& getTheme() const { return record_.theme; }
    const std::string& getDescript() const { return record_.descript; }
    const std::string& getType() const { return record_.prieCode; }
    const std::string& getIsDeal() const { return record_.isDeal; }
    const std::string& getIssueTime() const { return record_.issueTime; }
    const std::string& getExchCode() const { return record_.exchCode; }
    const std::string& getSendPeople() const { return record_.sendPeople; }
    const MailRecord& getRecord() const { return record_; }

protected:
    ~MailFields() = default;
    MailRecord record_;
};

// What a mail shows and sends, without a scene.
namespace MailRules {

// The row's picture: the money picture for no gift ("0" or empty), the
// gift's layout for a code that may name a file, nothing for any other code.
enum class Picture { Money, Gift, None };
Picture rowPicture(const std::string& prieCode);
// "give_gift/gift_<code>_pel.csb", or "" unless the row shows a gift.
std::string giftLayout(const std::string& prieCode);
constexpr const char* kMoneyPicture = "effect/mail_money.png";

// The row's "new" mark.
bool showsNew(const std::string& isDeal);
// The detail shows "Btn_receive" (else "Btn_return"). Kinds compare with "0"
// only, so an empty kind counts as a gift here.
bool showsReceive(const std::string& prieCode, const std::string& isDeal);
// Opening the detail sends "enable": unread kinds "0" and "3".
bool marksReadOnOpening(const std::string& prieCode, const std::string& isDeal);

// What one "mailOperate.asp" answer does, for the tag it was sent with
// ("enable" or "getgold").
struct Outcome {
    enum class Dialog { None, Message, ConnectionLost };
    std::vector<int> balances;  // each "totalMoney", in order
    Dialog dialog = Dialog::None;
    std::string text;           // the message dialog's text
    bool detailDealt = false;
    bool rowDealt = false;
    bool parseError = false;    // logs "HasParseError"
    bool transportFailed = false;
};
Outcome operationOutcome(const std::string& tag, SocialNodes::ReplyState state, const rapidjson::Value& reply);

} // namespace MailRules
