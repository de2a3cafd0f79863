#pragma once
#include <optional>
#include <string>

#include <rapidjson/document.h>

// One store purchase waiting for the server's verdict. Its form body is built
// once, from its own fields, and every attempt sends exactly those bytes: the
// store has taken the money, so the request is repeated until the server
// answers definitively, never dropped and never changed.
//
// The purchase data, the signature and the md5 are secrets: nothing here logs
// them, and the record is never stored.
class PayVerification {
public:
    static constexpr const char* kPath = "goolgepay/servlet/paygoole";
    // Attempts in one round; after a round fails the player is asked to retry.
    static constexpr int kAttemptsPerRound = 5;

    // Kind 0 (the shop) sends no "AdProp"; other kinds take it from the offer's
    // extra text ("&AdProp=-1"), leaving it out when the text has none. The
    // md5 is MD5(user code + signature + signing key) over the raw texts.
    PayVerification(int kind, const std::string& extra, std::string userCode, std::string purchaseData,
                    std::string signature, std::string tag);

    // The value of "AdProp" in an extra query text ("&AdProp=3" -> "3").
    static std::optional<std::string> adPropFromExtra(const std::string& extra);

    int kind() const { return kind_; }
    const std::optional<std::string>& adProp() const { return adProp_; }
    const std::string& userCode() const { return userCode_; }
    const std::string& purchaseData() const { return purchaseData_; }
    const std::string& signature() const { return signature_; }
    const std::string& tag() const { return tag_; }
    // "userCode", "AdProp", "purchaseData", "dataSignature", "md5", values encoded.
    const std::string& body() const { return body_; }

    // Attempts made in the current round.
    int attempts() const { return attempts_; }
    void countAttempt() { ++attempts_; }
    bool roundExhausted() const { return attempts_ >= kAttemptsPerRound; }
    void startNewRound() { attempts_ = 0; }
    // The wait after the current (failed) attempt before the next one: 1, 2, 4, 8 s.
    float retryDelay() const;
    // A round failed and the player has not asked to try again yet.
    bool waitingForPlayer = false;

    // What a reply means. Failure: no response, an HTTP error status, or a body
    // that is not a JSON object with a text "code"; only the other two end
    // the verification.
    enum class Verdict { Failure, Accepted, Refused };
    static Verdict judge(bool succeeded, const char* data, size_t length, rapidjson::Document& reply);

    // Applies an accepted reply's "param" elements in order: "totalMoney",
    // "VIPLevel" and "telphoneSum" set the balances in ZQMData (absolute
    // values, each setter posting its notification), and an "AdProp" that reads
    // as an integer posts "N_ADDPROPICON" with it. True when "param" had at
    // least one element (the purchase counts as successful).
    static bool applyCredit(const rapidjson::Value& reply);

    // A whole integer ("-1", "42", or a JSON integer); nothing for anything else.
    static std::optional<long long> readInteger(const rapidjson::Value* value);

private:
    int kind_;
    std::optional<std::string> adProp_;
    std::string userCode_;
    std::string purchaseData_;
    std::string signature_;
    std::string tag_;
    std::string body_;
    int attempts_ = 0;
};
