// The two feedback forms: the reasons form and the subject form.
#include <rapidjson/document.h>

#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "game/economy/feedback.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/ui/csDialog.h"

namespace {
using FeedbackNet::busy;
using FeedbackNet::click;
using FeedbackNet::send;
using FeedbackNet::unbusy;
// Both forms submit under "post"; "into" is only for fetching the subject list.
constexpr const char* kPostTag = "post";
constexpr const char* kIntoTag = "into";
constexpr const char* kRowSheet = "feedback/feedback.plist";
const engine::Color4B kBlack{0, 0, 0, 255};
const engine::Color4B kGrey{128, 128, 128, 255};

// A form reply: null after a transport failure or an unreadable body, logged
// and reported under `screen`.
bool readForm(engine::HttpResponse* response, rapidjson::Document& reply, const char* screen) {
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, screen);
        return false;
    }
    // A body that parses to a bare number or string is refused as well, so after a true result
    // callers may hand the reply to FeedbackRules::params.
    if (!ReplyRead::parse(reply, response->getResponseData()) || !(reply.IsObject() || reply.IsArray())) {
        engine::log("HasParseError");
        ZQNetWorking::reportFailure(response, screen);
        return false;
    }
    return true;
}

// A bare array has no message to read, so it yields an empty text.
std::string replyMsg(const rapidjson::Value& reply) { return reply.IsObject() ? ReplyRead::msg(reply) : ""; }

std::string text(const char* key) { return ZQMData::getInstance()->ReadXMl(key); }

void setTextColor(engine::Node* label, const engine::Color4B& colour) {
    // Nodes found by name arrive as plain nodes; one that is null or not a Text is skipped.
    if (auto* t = dynamic_cast<engine::Text*>(label)) t->setTextColor(colour);
}
} // namespace

// ---- reasons form

feedback_itemselect* feedback_itemselect::make() {
    // The new form holds one reference. It is released if init fails and autoreleased otherwise,
    // so the caller must add the form to a parent to keep it.
    auto* form = new feedback_itemselect();
    if (!form->init()) {
        form->release();
        return nullptr;
    }
    form->autorelease();
    return form;
}

feedback_itemselect::~feedback_itemselect() { ZQNetWorking::removeNetresquest(this); }

void feedback_itemselect::onExit() {
    // The post handler captures a bare this, so its request must not outlive the form's time on
    // stage.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

// The upper bound is n - 1, so shuffled()'s random(p + 1) picks among positions 0 to p.
int feedback_itemselect::myrandom(int n) { return engine::Random::range(0, n - 1); }

bool feedback_itemselect::init() {
    if (!ZQShowLayer::init()) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    field_ = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout, "txt_field"));
    if (field_) field_->addEventListener([this](engine::Ref* s, engine::TextField::EventType t) { txtEdit(s, static_cast<int>(t)); });
    engine::Node* panel = SlotFunction::seekNodeByName(layout, "pel_item");
    std::vector<engine::Vec2> places;
    if (panel) {
        for (engine::Node* child : panel->getChildren()) {
            // Captured by value below. The shuffle moves nodes on screen but leaves items_ in
            // layout order, so the index goes on naming the same reason.
            const int index = static_cast<int>(items_.size());
            items_.emplace_back(false, child);
            // The original positions are saved before anything moves; reading them during the
            // shuffle would pick up places already reassigned.
            places.push_back(child->getPosition());
            if (auto* w = dynamic_cast<engine::Widget*>(child)) {
                w->setTouchEnabled(true);
                w->addClickEventListener([this, index](engine::Ref* s) { selectCallback(s, index); });
            }
        }
    }
    // The order is cosmetic: the engine's generator, fresh for each form.
    engine::Random::seed(static_cast<uint32_t>(engine::Clock::nowSeconds()));
    const std::vector<int> order = FeedbackRules::shuffled(static_cast<int>(items_.size()), myrandom);
    // order[n] is the reason shown in place n. With order {2,0,1,3}, item 2 takes the first place,
    // items 0 and 1 the next two, and item 3 stays last.
    for (size_t n = 0; n < order.size(); ++n) items_[order[n]].second->setPosition(places[n]);
    submit_ = SocialNodes::pressable(layout, "btn_submit");
    if (submit_) submit_->addClickEventListener([this](engine::Ref* s) { submit(s); });
    if (engine::Widget* close = SocialNodes::pressable(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref*) { onClose(this); });
    // submit_ and other_ must both be set before the first selectCallback below, which may show
    // the text panel and sets the button's state.
    other_ = SlotFunction::seekNodeByName(layout, "pel_other");
    // The first reason shown starts selected, so what shows is what is sent.
    if (!order.empty()) selectCallback(items_[order[0]].second, order[0]);
    _LoadScene();
    return true;
}

bool feedback_itemselect::changeSelect(engine::Node* item) {
    engine::Node* tick = SlotFunction::seekNodeByName(item, "item_select");
    if (!tick) return false;
    // The tick's visibility is the state being toggled. items_ starts with every flag false, so
    // the layout is expected to come with its ticks hidden. The result is the new state, or false
    // when the item has no tick.
    tick->setVisible(!tick->isVisible());
    return tick->isVisible();
}

void feedback_itemselect::selectCallback(engine::Ref*, int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    engine::Node* item = items_[index].second;
    const bool on = changeSelect(item);
    // Showing the text panel pushes the submit button down by the panel's height, and hiding it
    // lifts the button back. With a height of 80, a button at y 200 goes to 120 and returns to
    // 200.
    if (item->getName() == "other" && other_) {
        other_->setVisible(on);
        if (submit_) submit_->setPositionY(submit_->getPositionY() + (on ? -1 : 1) * other_->getContentSize().height);
    }
    // Stored before checkBtn(), which reads the flags from items_ and not from the ticks.
    items_[index].first = on;
    checkBtn();
}

bool feedback_itemselect::check() {
    std::vector<FeedbackRules::Reason> reasons;
    // The reasons are passed in layout order, not in the order shown. Since the last selected one
    // decides, "other" governs whenever it is selected and is the last child of the panel.
    for (const auto& item : items_) reasons.push_back({item.first, item.second->getName() == "other"});
    return FeedbackRules::check(reasons, field_ ? field_->getString() : "");
}

void feedback_itemselect::checkBtn() {
    if (!submit_) return;
    const bool ok = check();
    // Disabling the button is what blocks an invalid submit, as submit() does not call check()
    // again.
    submit_->setEnabled(ok);
    submit_->setColor(ok ? engine::Color3B(255, 255, 255) : engine::Color3B(128, 128, 128));
}

// Any event of the field rechecks the button, since the text decides whether a selected "other"
// may be sent.
void feedback_itemselect::txtEdit(engine::Ref*, int) { checkBtn(); }

std::string feedback_itemselect::getTxtbyItem(engine::Node* item) {
    if (auto* t = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(item, "txt_item_value"))) return t->getString();
    return "";
}

void feedback_itemselect::submit(engine::Ref*) {
    // The busy overlay doubles as the lock against a second post; NetHttpResponse removes it.
    if (getChildByTag(kBusyTag)) return;
    busy(this, kBusyZ, kBusyTag);
    FeedbackRules::Form form;
    form.userName = ZQMData::getInstance()->userName;
    bool other = false;
    for (const auto& item : items_) {
        if (!item.first) continue;
        // Selected reasons are joined in layout order, so two reasons "A" and "B" are sent as
        // "A,B". The comma is added only once the subject holds text, so it never leads.
        if (!form.subject.empty()) form.subject += ",";
        form.subject += getTxtbyItem(item.second);
        if (item.second->getName() == "other") other = true;
    }
    // Text typed for "other" is sent only while "other" is selected; deselecting it leaves the
    // content empty.
    if (other && field_) form.content = field_->getString();
    send(this, 1, kPostTag, form, [this](engine::HttpClient* c, engine::HttpResponse* r) { NetHttpResponse(c, r); });
}

void feedback_itemselect::NetHttpResponse(engine::HttpClient*, engine::HttpResponse* response) {
    unbusy(this, kBusyTag);
    // Shared by every dialog below, so the form closes after a lost connection or a refusal just
    // as after a success. `hold` keeps the form alive while onClose detaches it.
    auto closeForm = [this](engine::Ref* d) {
        engine::RefPtr<feedback_itemselect> hold(this);
        static_cast<engine::Node*>(d)->removeFromParent();
        onClose(this);
    };
    rapidjson::Document reply;
    if (!readForm(response, reply, "feedback_itemselect")) {
        SocialNodes::dialog(this, DialogTips, text("loseNetWork"), kDialogZ, closeForm);
        return;
    }
    if (reply.IsObject() && ReplyRead::isSuccess(reply)) {
        for (const auto& element : FeedbackRules::params(reply).GetArray()) {
            // The balance changes only when the reply carries a total; the value replaces it and
            // is not added here.
            if (element.IsObject() && ReplyRead::has(element, "TotalMoney"))
                ZQMData::getInstance()->updateMoney(ReplyRead::getInt(element, "TotalMoney"));
            SocialNodes::dialog(this, DialogTips, replyMsg(reply), kDialogZ, closeForm);
        }
        return;
    }
    SocialNodes::dialog(this, DialogTips, replyMsg(reply), kDialogZ, closeForm);
}

// ---- subject form

feedbackLayer::~feedbackLayer() { ZQNetWorking::removeNetresquest(this); }

void feedbackLayer::onExit() {
    // Covers both of this form's requests, the subject list and the post, whose handlers use a
    // bare this.
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

bool feedbackLayer::init() {
    if (!ZQShowLayer::init()) return false;
    showBack(true);
    // The scene is loaded before the list is requested, so the label exists by the time the reply
    // writes the first subject into it.
    _LoadScene();
    loadlink(nullptr);
    return true;
}

void feedbackLayer::_Load() {
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    // Without a layout the node pointers stay null, which is why the methods that use them test
    // them first.
    if (!layout) return;
    addChild(layout);
    select_ = SocialNodes::widget(layout, "btn_select");
    if (select_) {
        select_->setTouchEnabled(true);
        select_->addClickEventListener([this](engine::Ref* s) { selectCallback(s); });
    }
    selectText_ = SlotFunction::seekNodeByName(layout, "text_select");
    // Null when the node is missing or is not a TextField; linkpost then sends an empty content.
    content_ = dynamic_cast<engine::TextField*>(SlotFunction::seekNodeByName(layout, "text_content"));
    if (content_) {
        content_->setPlaceHolderColor(kGrey);
        content_->setTextColor(kBlack);
        content_->setColor({255, 255, 255});
    }
    submit_ = SocialNodes::widget(layout, "btn_submit");
    if (submit_) {
        submit_->setTouchEnabled(true);
        submit_->addTouchEventListener([this](engine::Ref* s, engine::Widget::TouchEventType t) { submit(s, t); });
    }
    if (engine::Widget* close = SocialNodes::pressable(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref*) { onClose(this); });
}

void feedbackLayer::loadlink(engine::Ref*) {
    // The list request uses the same overlay tag as the post, so linkpost refuses to send while
    // the list is loading.
    busy(this, kBusyZ, kBusyTag);
    send(this, 5, kIntoTag, {}, [this](engine::HttpClient* c, engine::HttpResponse* r) { NetHttpResponse(c, r); });
}

void feedbackLayer::NetHttpResponse(engine::HttpClient*, engine::HttpResponse* response) {
    unbusy(this, kBusyTag);
    rapidjson::Document reply;
    if (!readForm(response, reply, "feedbackLayer onEnter")) {
        // Without subjects nothing can be submitted, so dismissing this dialog closes the whole
        // form.
        SocialNodes::dialog(this, DialogTips, text("loseNetWork"), kDialogZ, [this](engine::Ref* d) {
            engine::RefPtr<feedbackLayer> hold(this);
            static_cast<engine::Node*>(d)->removeFromParent();
            onClose(this);
        });
        return;
    }
    std::vector<std::string> subjects;
    for (const auto& element : FeedbackRules::params(reply).GetArray()) {
        if (!element.IsObject()) continue;
        // Subjects sit two levels down, in the "result" array of each element. Elements with three
        // and two subjects give one list of five, in reply order; entries without a
        // feedbackSubject are left out.
        for (const auto& entry : ReplyRead::getArray(element, "result").GetArray())
            if (entry.IsObject() && ReplyRead::has(entry, "feedbackSubject"))
                subjects.push_back(ReplyRead::getText(entry, "feedbackSubject"));
    }
    subjects_ = std::move(subjects);
    // Only the label changes: chosen_ stays -1, so a subject that is merely displayed does not
    // count as picked.
    if (!subjects_.empty() && selectText_) {
        // setText looks a node up by name below a root, so it is given the label's parent.
        SocialNodes::setText(selectText_->getParent(), "text_select", subjects_.front());
        setTextColor(selectText_, kBlack);
    }
}

void feedbackLayer::selectCallback(engine::Ref*) {
    click();
    ShowSelectList();
}

void feedbackLayer::ShowSelectList() {
    // One list at a time; without the select button there is no size or position to build it from.
    if (list_ || !select_) return;
    auto* layer = engine::Layout::create();
    layer->setContentSize(engine::Director::getInstance()->getWinSize());
    // The layer covers the window and swallows touches, so the form beneath cannot be used while
    // the list is open. A tap that ends on the layer itself closes the list without a choice.
    layer->setTouchEnabled(true);
    layer->setSwallowTouches(true);
    layer->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType t) {
        if (t == engine::Widget::TouchEventType::Ended && list_) {
            list_->removeFromParent();
            list_ = nullptr;
        }
    });
    // The row buttons take their picture from this sheet by frame name, so it has to be loaded
    // before they are created.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kRowSheet);
    const engine::Size rowSize = select_->getContentSize();
    auto* view = engine::ListView::create();
    view->setAnchorPoint({0, 1});
    view->setContentSize({rowSize.width, kListHeight});
    // The view's anchor is its top left corner and it is placed at the select button's lower left
    // corner, so the list hangs below the button at the same width.
    view->setPosition(layer->convertToNodeSpace(select_->convertToWorldSpace({0, 0})));
    for (size_t i = 0; i < subjects_.size(); ++i) {
        auto* row = engine::Layout::create();
        row->setContentSize(rowSize);
        auto* button = engine::Button::create("feedback_white.png", "feedback_white.png", "feedback_white.png",
                                              engine::Widget::TextureResType::Plist);
        // Nine-slice scaling lets the frame stretch to the row's size.
        button->setScale9Enabled(true);
        button->setContentSize(rowSize);
        button->setTitleFontName("fonts/arial.ttf");
        button->setTitleFontSize(40);
        button->setTitleColor({0, 0, 0});
        button->setTitleText(subjects_[i]);
        // The tag carries the index into subjects_ that selectitem reads back.
        button->setTag(static_cast<int>(i));
        button->setAnchorPoint({0, 0});
        button->setPosition(0, 0);
        button->addClickEventListener([this](engine::Ref* s) { selectitem(s); });
        row->addChild(button);
        view->pushBackCustomItem(row);
    }
    layer->addChild(view);
    // A bare pointer, valid only while the layer is a child; whoever removes the layer must also
    // null it, or the list could not be opened again.
    list_ = layer;
    addChild(layer, kListZ);
}

void feedbackLayer::selectitem(engine::Ref* sender) {
    // The tag is read before the list goes, because the sender is a button inside that list.
    setSelect(static_cast<engine::Node*>(sender)->getTag());
    if (list_) {
        list_->removeFromParent();
        list_ = nullptr;
    }
}

void feedbackLayer::setSelect(int index) {
    // Index 0 is accepted here and shown, but submit() still turns it down. An index out of range
    // leaves the earlier choice in place.
    if (index < 0 || index >= static_cast<int>(subjects_.size())) return;
    chosen_ = index;
    if (selectText_) {
        SocialNodes::setText(selectText_->getParent(), "text_select", subjects_[index]);
        setTextColor(selectText_, kBlack);
    }
}

void feedbackLayer::submit(engine::Ref* sender, engine::Widget::TouchEventType type) {
    auto* button = static_cast<engine::Node*>(sender);
    switch (type) {
    // Began shrinks the button, and both Cancelled and Ended restore it, so it cannot stay small
    // after a touch. Moves fall to the default and change nothing.
    case engine::Widget::TouchEventType::Began:
        click();
        button->setScale(0.9f);
        return;
    case engine::Widget::TouchEventType::Cancelled: button->setScale(1); return;
    case engine::Widget::TouchEventType::Ended: break;
    default: return;
    }
    button->setScale(1);
    // The first subject of the list reads "choose one": it is no choice.
    if (chosen_ > 0) return linkpost(sender);
    // Reached with chosen_ at -1 (nothing picked) or 0; the dialog only asks for a choice and the
    // form stays open.
    SocialNodes::dialog(this, DialogTips, text("feedselect"), kDialogZ, [this](engine::Ref* d) { onOK(d); });
}

void feedbackLayer::linkpost(engine::Ref*) {
    // The range test matters after a success too: subjects_ is then empty while chosen_ keeps its
    // value, so chosen_ = 2 against a size of 0 sends nothing.
    if (getChildByTag(kBusyTag) || chosen_ < 0 || chosen_ >= static_cast<int>(subjects_.size())) return;
    busy(this, kBusyZ, kBusyTag);
    FeedbackRules::Form form;
    form.userName = ZQMData::getInstance()->userName;
    form.subject = subjects_[chosen_];
    if (content_) form.content = content_->getString();
    send(this, 6, kPostTag, form, [this](engine::HttpClient* c, engine::HttpResponse* r) { PostNetHttpResponse(c, r); });
}

void feedbackLayer::PostNetHttpResponse(engine::HttpClient*, engine::HttpResponse* response) {
    unbusy(this, kBusyTag);
    rapidjson::Document reply;
    if (!readForm(response, reply, "feedbackLayer onEnter")) {
        // After a lost connection, as after a refusal below, only the dialog goes. The subject and
        // the text remain, so the player can submit again.
        SocialNodes::dialog(this, DialogTips, text("loseNetWork"), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    if (!reply.IsObject() || !ReplyRead::isSuccess(reply)) {
        SocialNodes::dialog(this, DialogTips, replyMsg(reply), kDialogZ, [this](engine::Ref* d) { onOK(d); });
        return;
    }
    for (const auto& element : FeedbackRules::params(reply).GetArray()) {
        if (element.IsObject() && ReplyRead::has(element, "TotalMoney"))
            ZQMData::getInstance()->updateMoney(ReplyRead::getInt(element, "TotalMoney"));
        SocialNodes::dialog(this, DialogTips, replyMsg(reply), kDialogZ, [this](engine::Ref* d) {
            // Taken before onOK and onClose, which remove the dialog and then the form, so the
            // form lasts until both calls are done.
            engine::RefPtr<feedbackLayer> hold(this);
            onOK(d);
            onClose(this);
        });
    }
    // Emptying the list makes linkpost refuse another post while the success dialog is still up.
    subjects_.clear();
}

// Dismisses the dialog alone; callers that also want the form closed call onClose themselves.
void feedbackLayer::onOK(engine::Ref* dialog) { static_cast<engine::Node*>(dialog)->removeFromParent(); }
