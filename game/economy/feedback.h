#pragma once
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/widgets/Widget.h"
#include "game/ui/ZQShowLayer.h"

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// The pure pieces of the rating and feedback popups.
namespace FeedbackRules {
constexpr const char* kPage = "feedback.asp";

// The reply's elements: a bare array as it stands, an envelope's "param".
const rapidjson::Value& params(const rapidjson::Value& reply);

// What a "feedback.asp" body carries besides its type and user code.
struct Form {
    int button = 0;            // type 2: 1 five stars, 0 four stars
    std::string userName;      // types 1 and 6
    std::string subject;
    std::string content;
};
// The body of `type` (1 to 6): the keys in their order, the typed texts
// encoded once, and the request signature last so the reward is the player's.
std::string body(int type, const std::string& userCode, const std::string& md5, const Form& form = {});

// The order of `n` reasons after the shuffle: position p from 1 to the
// next-to-last swaps with `random(p + 1)`; the last keeps its place.
std::vector<int> shuffled(int n, const std::function<int(int)>& random);

// One reason as check() sees it.
struct Reason {
    bool selected = false;
    bool other = false;
};
// The last selected reason decides: any but "other" allows the submit; "other"
// only with a text that is neither empty nor exactly "s".
bool check(const std::vector<Reason>& reasons, const std::string& otherText);
} // namespace FeedbackRules

// What the five popups share: the click sound, their busy overlays and their
// signed "feedback.asp" posts.
namespace FeedbackNet {
using Handler = std::function<void(engine::HttpClient*, engine::HttpResponse*)>;
void click();
void busy(engine::Node* parent, int z, int tag);
void unbusy(engine::Node* parent, int tag);
void send(engine::Ref* owner, int type, const std::string& tag, const FeedbackRules::Form& form, Handler handler);
} // namespace FeedbackNet

// Shared by the two rate-us dialogs: the amount request, the star buttons and
// the close button, and the choice's reply.
class feedbackRate : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "feedback/rateUS.csb";
    static constexpr int kAmountTag = 4;
    static constexpr int kChoiceTag = 2;
    static constexpr int kOverlayZ = 3;

    void link(int button);
    void onCloseBtn(engine::Ref* sender);
    void getMoneyHttpResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response, int button);
    void jump(int button);

    const std::string& getAmount() const { return amount_; }
    void onExit() override;

protected:
    feedbackRate();
    ~feedbackRate() override;
    bool openRate();
    // The dialog's layout with its buttons bound; false when it is missing.
    bool buildLayout();
    virtual const char* screenName() const = 0;
    virtual void amountArrived() = 0;

    engine::Node* layout_ = nullptr;
    std::string amount_;
};

// The rate-us step of the slot's queue (also opened by the lobby); the queue
// goes on when it goes.
class feedbackIndex : public feedbackRate {
public:
    static constexpr int kSlotTag = 135;
    static constexpr int kSlotZ = 7;
    static feedbackIndex* create();
    bool init() override;
    void startCallBack_right(engine::Ref* sender, engine::Widget::TouchEventType type);
    void startCallBack_lift(engine::Ref* sender, engine::Widget::TouchEventType type);

protected:
    ~feedbackIndex() override;
    void _Load() override;
    const char* screenName() const override { return "feedbackIndex"; }
    void amountArrived() override;
};

// The lobby queue's rate-us dialog: shown once the amount reply is in.
class feedbackdialog : public feedbackRate {
public:
    bool init() override;
    void YesCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void NoCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

protected:
    ~feedbackdialog() override;
    void _Load() override;
    const char* screenName() const override { return "feedbackdialog"; }
    void amountArrived() override;
};

// Offers to write to the makers (the reasons form) or to answer later.
class feedbackBook : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "feedback/feedbackTwo.csb";
    bool init() override;
    void EmailCallback(engine::Ref* sender, engine::Widget::TouchEventType type);
    void LaterCallback(engine::Ref* sender, engine::Widget::TouchEventType type);

protected:
    ~feedbackBook() override = default;
    void _Load() override;
};

namespace engine {
class TextField;
}

// The reasons form: shuffled reasons ("other", with its own text, stays last)
// whose choice is sent as type 1.
class feedback_itemselect : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "feedback/feedback_select.csb";
    static constexpr int kBusyTag = 101;
    static constexpr int kBusyZ = 5;
    static constexpr int kDialogZ = 5;

    // Allocated, initialised and autoreleased; null when its layout is missing.
    static feedback_itemselect* make();
    bool init() override;
    void selectCallback(engine::Ref* sender, int index);
    bool changeSelect(engine::Node* item);
    bool check();
    void checkBtn();
    void txtEdit(engine::Ref* sender, int type);
    std::string getTxtbyItem(engine::Node* item);
    void submit(engine::Ref* sender);
    void NetHttpResponse(engine::HttpClient* client, engine::HttpResponse* response);
    static int myrandom(int n);

    // The items in layout order: selected flag and node.
    const std::vector<std::pair<bool, engine::Node*>>& getItems() const { return items_; }
    void onExit() override;

protected:
    ~feedback_itemselect() override;

private:
    engine::TextField* field_ = nullptr;
    std::vector<std::pair<bool, engine::Node*>> items_;
    engine::Widget* submit_ = nullptr;
    engine::Node* other_ = nullptr;
};

// The subject form: a subject from the server's list and a free text, sent as type 6.
class feedbackLayer : public ZQShowLayer {
public:
    static constexpr const char* kLayout = "feedback/feedback.csb";
    static constexpr int kBusyTag = 101;
    static constexpr int kBusyZ = 5;
    static constexpr int kDialogZ = 5;
    static constexpr int kListZ = 1;
    static constexpr float kListHeight = 400;

    bool init() override;
    void loadlink(engine::Ref* sender);
    void selectCallback(engine::Ref* sender);
    void ShowSelectList();
    void selectitem(engine::Ref* sender);
    void setSelect(int index);
    void submit(engine::Ref* sender, engine::Widget::TouchEventType type);
    void linkpost(engine::Ref* sender);
    void NetHttpResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void PostNetHttpResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void onOK(engine::Ref* dialog);

    const std::vector<std::string>& getSubjects() const { return subjects_; }
    int getChosen() const { return chosen_; }
    engine::Node* getList() const { return list_; }
    void onExit() override;

protected:
    ~feedbackLayer() override;
    void _Load() override;

private:
    engine::Widget* select_ = nullptr;
    engine::Node* selectText_ = nullptr;
    engine::TextField* content_ = nullptr;
    engine::Widget* submit_ = nullptr;
    engine::Node* list_ = nullptr;  // the open subject list's layer
    std::vector<std::string> subjects_;
    int chosen_ = -1;
};
