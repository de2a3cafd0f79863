/*
 * Fills a tabbed screen from tagged POST requests: one tab shows a grid of players and a strip of
 * friends, the other a list of requests to accept or refuse. ChangeScene empties the chosen tab's
 * views and calls link, post sends the request with its tag, and onHttpRequestCompleted picks the
 * views to fill by that same tag. Scrolling past the grid's bottom sends further page requests,
 * with pageCount_ and moreAllowed_ deciding which page and when. An answered request is remembered
 * in answering_ until its reply arrives. init must find the three views before anything else runs,
 * because the later code uses them unchecked.
 */
#include "game/social/FriendsLayer.h"

#include "engine/net/HttpResponse.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/services/BoxedString.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/host/ZQPlatform.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/AddfriendByCode.h"
#include "game/social/SocialNodes.h"
#include "game/social/SocialRequests.h"
#include "game/social/UserInfo_Main.h"
#include "game/ui/Loading.h"

using engine::Widget;
using SocialNodes::ReplyState;

namespace {
constexpr const char* kSelf = "FriendsLayer";
constexpr float kPictureShare = 0.6467066f;
constexpr float kNameShare = 0.15568863f;
std::string xml(const char* key) { return ZQMData::getInstance()->ReadXMl(key); }
// A view's hint sits in its inner container, beside the cells.
engine::Node* hintParent(engine::Node* target) {
    if (auto* view = dynamic_cast<engine::ScrollView*>(target)) return view->getInnerContainer();
    return target;
}
} // namespace

FriendsLayer::FriendsLayer() {
    setIntoActionByType(ActionFadeIn);
    setOutActionByType(ActionFadeOut);
}

FriendsLayer* FriendsLayer::create(int tab) { return engine::createAutoreleased<FriendsLayer>(tab); }

FriendsLayer::~FriendsLayer() {
    // The notification handler and the reply callbacks capture a bare this, so both registrations
    // have to go before the object does.
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
}

float FriendsLayer::gridHeight(size_t cells, float viewHeight) {
    // Full rows, one more row for a remainder, then half a cell of spare room. For 12 cells in a
    // view 500 high this is 3 * 180 + 0 + 90 = 630; for 5 cells it is 180 + 180 + 90 = 450, so the
    // view's 500 is returned instead and the content never gets shorter than the view.
    float height = static_cast<float>(cells / kColumns) * kCell + (cells % kColumns ? kCell : 0) + kCell / 2;
    return height > viewHeight ? height : viewHeight;
}

engine::Vec2 FriendsLayer::cellPosition(size_t index, float height) {
    // Rows fill from the top while y grows upwards, so the row number plus one is taken off the
    // height to reach the cell's lower edge. With height 630, index 5 is column 1, row 1: x = 180,
    // y = 630 - 360 = 270.
    return {static_cast<float>(index % kColumns) * kCell, height - static_cast<float>(index / kColumns + 1) * kCell};
}

bool FriendsLayer::init(int tab) {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    layout_ = engine::LayoutLoader::loadNode(kLayout);
    if (!layout_) return false;
    addChild(layout_);
    friendsPanel_ = SlotFunction::seekNodeByName(layout_, "pel_friends");
    reminderPanel_ = SlotFunction::seekNodeByName(layout_, "pel_reminder");
    if (friendsPanel_) {
        grid_ = dynamic_cast<engine::ScrollView*>(SlotFunction::seekNodeByName(friendsPanel_, "Scr_onlion"));
        strip_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(friendsPanel_, "list_friends"));
    }
    if (reminderPanel_)
        requests_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(reminderPanel_, "list_reminder"));
    // From here on grid_, strip_ and requests_ are known to be non-null. The panels, tabs and add
    // button may be missing from the layout, except where a panel is needed to find one of these
    // views.
    if (!grid_ || !strip_ || !requests_) return false;
    grid_->setClippingEnabled(true);
    strip_->setClippingEnabled(true);
    requests_->setClippingEnabled(true);
    requests_->setDirection(engine::ScrollView::Direction::Vertical);
    grid_->addEventListener([this](engine::Ref* s, engine::ScrollView::EventType e) {
        scrollMoveCallback(s, static_cast<int>(e));
    });
    friendsTab_ = SocialNodes::widget(layout_, "btn_friends");
    reminderTab_ = SocialNodes::widget(layout_, "btn_reminder");
    for (Widget* t : {friendsTab_, reminderTab_}) {
        // A tab missing from the layout is skipped, here and in ChangeScene, without failing init.
        if (!t) continue;
        t->setTouchEnabled(true);
        t->addClickEventListener([this](engine::Ref* s) { ChangeScene(s); });
        if (engine::Node* select = SlotFunction::seekNodeByName(t, "pel_select")) {
            const engine::Size s = select->getContentSize();
            engine::DrawNode* triangle = engine::DrawNode::create();
            const engine::Color4F fill(1, 1, 1, 0.8f);
            // The marker points up: its tip is at the middle of the top edge and its base runs
            // along the bottom. ChangeScene shows or hides it together with its parent pel_select.
            triangle->drawPolygon({{s.width / 2, s.height}, {0, 0}, {s.width, 0}}, fill, 0, fill);
            select->addChild(triangle, 1);
        }
    }
    if (Widget* add = SocialNodes::widget(strip_, "btn_add")) {
        add->setTouchEnabled(true);
        add->addClickEventListener([this](engine::Ref*) { ShowAddFriendsLayer(); });
    }
    // This already sends the first request, so the views and tabs must be assigned by now. If the
    // wanted tab is missing, ChangeScene returns at once and nothing is loaded.
    ChangeScene(tab == 0 ? friendsTab_ : reminderTab_);
    ZQNotification::add(
        this,
        [this](engine::Ref* o) {
            // The payload must be a boxed JSON string; an object of another type, or none, is
            // ignored.
            if (auto* text = dynamic_cast<engine::BoxedString*>(o)) MSG_FriendrefreshView(text->getValue());
        },
        "N_FRIENDREFRESH");
    return true;
}

void FriendsLayer::onEnter() {
    ZQShowLayer::onEnter();
    _LoadScene();
}

void FriendsLayer::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void FriendsLayer::ChangeScene(engine::Ref* sender) {
    auto* tab = dynamic_cast<Widget*>(sender);
    if (!tab) return;
    // Any widget other than the friends tab counts as the requests tab.
    const bool friends = tab == friendsTab_;
    if (friendsPanel_) friendsPanel_->setVisible(friends);
    if (reminderPanel_) reminderPanel_->setVisible(!friends);
    for (Widget* t : {friendsTab_, reminderTab_}) {
        if (!t) continue;
        const bool chosen = t == tab;
        // The chosen tab is disabled until the other one is picked, so tapping it again does not
        // reload its lists.
        t->setEnabled(!chosen);
        t->setBright(!chosen);
        if (engine::Node* select = SlotFunction::seekNodeByName(t, "pel_select")) select->setVisible(chosen);
    }
    if (!friends) {
        requests_->removeAllItems();
        // The hint is not a list item, so emptying the list is not relied on to remove it.
        removehint(1);
        link(1);
        return;
    }
    grid_->getInnerContainer()->removeAllChildren();
    removehint(0);
    clearStrip();
    // Must come before link(0), which builds its request from pageCount_.
    pageCount_ = 0;
    link(0);
}

void FriendsLayer::clearStrip() {
    // i is the index in the shrinking list. After a removal the next item slides into the same
    // index, so i moves on only past an item that stays. With A, pel_add, B the removals are at 0
    // and then at 1, which leaves the add button in place.
    long i = 0;
    for (Widget* item : strip_->getItems()) {
        if (item->getName() != "pel_add") strip_->removeItem(i);
        else ++i;
    }
}

void FriendsLayer::showOverlay() {
    // Removing the old overlay first keeps to one at a time, so the single removal in
    // onHttpRequestCompleted is enough even when two requests overlap.
    removeChildByTag(kLoadingTag);
    if (Loading* overlay = Loading::create(false, 1.5f)) addChild(overlay, kPopupZ, kLoadingTag);
}

void FriendsLayer::post(const std::string& body, const std::string& page, const std::string& tag, bool overlay) {
    if (overlay) showOverlay();
    // link_post takes the page before the body, the reverse of this method's own order; both are
    // strings, so a swap would still compile. The callback keeps its own copy of tag because it
    // runs after the caller's string may be gone.
    ZQNetWorking::link_post(this, page, body, tag, [this, tag](engine::HttpClient*, engine::HttpResponse* r) {
        onHttpRequestCompleted(tag, r);
    });
}

void FriendsLayer::link(int kind) {
    if (kind == 0) post(SocialRequests::onlineFirst(pageCount_), SocialRequests::kOnline, "onlion", true);
    else post(SocialRequests::pendingRequests(), SocialRequests::kOnline, "request", true);
}

void FriendsLayer::more() {
    // Closes the gate until a reply arrives, so repeated bounces at the bottom do not ask for the
    // same page twice. pageCount_ is left alone here and grows only when the page has come in, so
    // a failed load is asked for again with the same count.
    moreAllowed_ = false;
    post(SocialRequests::onlineMore(pageCount_), SocialRequests::kOnline, "more", false);
}

void FriendsLayer::scrollMoveCallback(engine::Ref*, int event) {
    // The listener in init passes the event as an int, hence the cast back for the comparison.
    if (event == static_cast<int>(engine::ScrollView::EventType::BounceBottom) && moreAllowed_) more();
}

void FriendsLayer::onHttpRequestCompleted(const std::string& tag, engine::HttpResponse* response) {
    removeChildByTag(kLoadingTag);
    // Set for failed replies too; otherwise one lost page would stop further loading for good.
    moreAllowed_ = true;
    rapidjson::Document doc;
    ReplyState state = SocialNodes::read(response, doc);
    if (state == ReplyState::TransportFailed) AppStatistics::send(stts_netwarning, kSelf);
    // These two failures offer a retry or a message through linkError. Other bad states, and
    // replies that report no success, return below and leave the views as they are.
    if (state == ReplyState::TransportFailed || state == ReplyState::Unparsable) {
        linkError(tag);
        return;
    }
    if (state != ReplyState::Ok || !ReplyRead::isSuccess(doc)) return;
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    if (tag == "onlion") {
        for (const auto& element : param.GetArray())
            if (const rapidjson::Value* people = ReplyRead::find(element, "peopleNum")) addNewPlay(*people);
        // Cells are added without a position, so they have to be laid out before the jump, which
        // depends on the new inner height.
        ResetPos(grid_);
        grid_->jumpToTop();
        for (const auto& element : param.GetArray())
            if (const rapidjson::Value* friends = ReplyRead::find(element, "myFriend")) friendsAddByData(*friends);
    } else if (tag == "more") {
        // Without "param" the page is not counted, so the next bounce asks with the same
        // pageCount_. An empty array does count.
        if (!ReplyRead::has(doc, "param")) return;
        ++pageCount_;
        removehint(0);
        for (const auto& element : param.GetArray())
            if (const rapidjson::Value* people = ReplyRead::find(element, "peopleNum")) addNewPlay(*people);
        ResetPos(grid_);
        // The new cells are below the ones already seen, so the view glides down to them.
        grid_->scrollToBottom(1.0f, true);
    } else if (tag == "request") {
        for (const auto& element : param.GetArray()) {
            const rapidjson::Value& rows = ReplyRead::getArray(element, "notHandleMsg_Array");
            if (rows.Empty()) {
                addhint(requests_, xml("noinside"), nullptr);
                continue;
            }
            for (const auto& row : rows.GetArray()) {
                engine::Node* item = engine::LayoutLoader::loadNode(kRequestLayout);
                auto* itemWidget = dynamic_cast<Widget*>(item);
                // The list takes widgets only, so a row whose layout gives another node type, or
                // fails to load, is left out.
                if (!itemWidget) continue;
                const std::string code = ReplyRead::getText(row, "userCode");
                if (engine::Node* holder = SlotFunction::seekNodeByName(item, "pel_head")) {
                    const std::string vip = ReplyRead::getText(row, "vipLevel");
                    engine::Node* head = SocialNodes::picture(ReplyRead::getText(row, "touxiangCode"),
                                                              holder->getContentSize(), &vip);
                    head->setAnchorPoint({0.5f, 0.5f});
                    head->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 0.5f}));
                    holder->addChild(head, 1);
                }
                SocialNodes::setText(item, "lbl_name", ReplyRead::getText(row, "userName"));
                if (Widget* ok = SocialNodes::widget(item, "btn_ok")) {
                    ok->setTouchEnabled(true);
                    // The code travels on the button itself, and answer() reads it back from there
                    // when building the request.
                    ok->setValueSlot(engine::Value(code));
                    ok->addClickEventListener([this, ok](engine::Ref*) { acceptRequest(ok); });
                }
                if (Widget* no = SocialNodes::widget(item, "btn_no")) {
                    no->setTouchEnabled(true);
                    no->setValueSlot(engine::Value(code));
                    no->addClickEventListener([this, no](engine::Ref*) { refuseRequest(no); });
                }
                requests_->pushBackCustomItem(itemWidget);
            }
        }
    } else if (tag == "accept" || tag == "refuse") {
        // answering_ is -1 when no row was found, and the list may have been refilled since the
        // click, so the index is checked against the current size.
        if (answering_ >= 0 && answering_ < static_cast<long>(requests_->getItems().size()))
            requests_->removeItem(answering_);
        // Reset so that a later reply cannot remove a second row by the same index.
        answering_ = -1;
        if (requests_->getItems().empty()) addhint(requests_, xml("noinside"), nullptr);
    }
}

void FriendsLayer::linkError(const std::string& tag) {
    // The first load of either tab leaves an empty view, so it gets a hint with a retry button.
    // For "more", "accept" and "refuse" the view still has its content, and a short message is
    // enough.
    if (tag == "onlion") addhint(grid_, xml("clicktoagain"), [this] { link(0); });
    else if (tag == "request") addhint(requests_, xml("clicktoagain"), [this] { link(1); });
    else ZQPlatform::ShowMsg(xml("loseNetWork"));
}

void FriendsLayer::answer(Widget* button, int accessType, const char* tag) {
    if (!button) return;
    auto* row = dynamic_cast<Widget*>(button->getParent());
    // The row is a list item, or holds the button a level further down.
    while (row && requests_->getIndex(row) < 0) row = dynamic_cast<Widget*>(row->getParent());
    // Taken at the click, since the reply names no row. The loop above climbs until the list knows
    // the widget; if it runs out of parents the index is -1, and the answer is still sent but no
    // row is removed.
    answering_ = row ? requests_->getIndex(row) : -1;
    post(SocialRequests::information(accessType, button->getValueSlot().asString()), SocialRequests::kInformation, tag,
         true);
}

void FriendsLayer::acceptRequest(Widget* button) { answer(button, 2, "accept"); }
void FriendsLayer::refuseRequest(Widget* button) { answer(button, 5, "refuse"); }

void FriendsLayer::friendsAddByData(const rapidjson::Value& friends) {
    if (!friends.IsArray()) return;
    // Strip cells are squares as high as the strip, unlike the grid's fixed kCell.
    const float side = strip_->getContentSize().height;
    for (const auto& f : friends.GetArray())
        strip_->pushBackCustomItem(createHead(ReplyRead::getText(f, "userCode"), ReplyRead::getText(f, "touxiangCode"),
                                              ReplyRead::getText(f, "vipLevel"), ReplyRead::getText(f, "userName"),
                                              {side, side}));
}

void FriendsLayer::FriendrefreshView(const rapidjson::Value& friends) {
    // Replaces the friends instead of appending them. Text that fails to parse never gets here and
    // leaves the strip unchanged, while parsed data that is not an array leaves just the add
    // button.
    clearStrip();
    friendsAddByData(friends);
}

void FriendsLayer::MSG_FriendrefreshView(const std::string& json) {
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, json)) return;
    FriendrefreshView(doc);
}

void FriendsLayer::addNewPlay(const rapidjson::Value& people) {
    if (!people.IsArray()) return;
    // The level's key is spelled "VIPLevel" here but "vipLevel" for friends and requests.
    // Positions are left to ResetPos, which the caller must run after the last batch.
    for (const auto& p : people.GetArray())
        grid_->addChild(createHead(ReplyRead::getText(p, "userCode"), ReplyRead::getText(p, "touxiangCode"),
                                   ReplyRead::getText(p, "VIPLevel"), ReplyRead::getText(p, "userName"), {kCell, kCell}));
}

Widget* FriendsLayer::createHead(const std::string& code, const std::string& head, const std::string& vip,
                                 const std::string& name, const engine::Size& size) {
    engine::Layout* cell = engine::Layout::create();
    cell->setContentSize(size);
    // Everything scales with the cell's width or height. In a 180 cell the picture is about 116
    // wide and centred at y = 99, so it starts near 41, above the name, whose font size is about
    // 28 and which stands on the bottom edge.
    const float side = kPictureShare * size.width;
    engine::Node* picture = SocialNodes::picture(head, {side, side}, &vip);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(0.5f * size.width, 0.55f * size.height);
    cell->addChild(picture, 1);
    engine::Label* label = engine::Label::createWithTTF(name.empty() ? xml("nullname") : name, "fonts/arial.ttf",
                                                        kNameShare * size.width);
    label->setName("lbl_name");
    label->setTextColor({255, 255, 255, 255});
    label->enableOutline({0, 0, 0, 255});
    label->setAnchorPoint({0.5f, 0});
    label->setPosition(0.5f * size.width, 0);
    cell->addChild(label, 1);
    cell->setValueSlot(engine::Value(code));
    cell->setTouchEnabled(true);
    cell->addTouchEventListener([this, cell](engine::Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::Ended) onPlayerClick(cell);
    });
    return cell;
}

void FriendsLayer::onPlayerClick(Widget* cell) {
    // The panel is handed over by notification, not added to this layer, so whoever handles
    // "N_MAINADDCHILD" decides where it is shown.
    if (UserInfo_Main* panel = UserInfo_Main::create(cell->getValueSlot().asString(), Profile))
        ZQNotification::post("N_MAINADDCHILD", panel);
}

void FriendsLayer::ResetPos(engine::ScrollView* container) {
    if (!container) return;
    const std::vector<engine::Node*> cells = container->getChildren();
    std::vector<engine::Node*> players;
    for (engine::Node* c : cells)
        if (c->getTag() != kHintTag) players.push_back(c);
    const float height = gridHeight(players.size(), container->getContentSize().height);
    // Every cell is placed again, not just the new ones, because y is measured from the bottom.
    // Going from 12 to 16 cells in a view 500 high raises the height from 630 to 810, and cell 0
    // has to move from y = 450 to 630 to stay in the top row.
    for (size_t i = 0; i < players.size(); ++i) {
        players[i]->setAnchorPoint({0, 0});
        players[i]->setPosition(cellPosition(i, height));
    }
    container->setInnerContainerSize({container->getContentSize().width, height});
}

void FriendsLayer::addhint(engine::Node* target, const std::string& text, std::function<void()> callback) {
    if (!target) return;
    engine::Node* parent = hintParent(target);
    // A view holds one hint at a time; a new one replaces the old.
    parent->removeChildByTag(kHintTag);
    engine::Layout* hint = engine::Layout::create();
    const engine::Size size = target->getContentSize();
    hint->setContentSize(size);
    hint->setPosition(0, 0);
    engine::Label* label = engine::Label::createWithTTF(text, "fonts/arial.ttf", 35);
    label->setName("lbl_hint");
    label->setTextColor({255, 255, 255, 255});
    label->setMaxLineWidth(500);
    label->setAnchorPoint({0.5f, 0});
    label->setPosition(size.width / 2, size.height / 2 + 40);
    hint->addChild(label);
    // Without a callback the hint is plain text, as for an empty request list.
    if (callback) {
        if (engine::Button* again = engine::Button::create("btn_ok.png")) {
            again->setName("btn_again");
            again->setAnchorPoint({0.5f, 1});
            again->setPosition(size.width / 2, size.height / 2);
            again->setTouchEnabled(true);
            again->addClickEventListener([parent, callback](engine::Ref*) {
                parent->removeChildByTag(kHintTag);
                callback();
            });
            hint->addChild(again);
        }
    }
    parent->addChild(hint, 2, kHintTag);
}

void FriendsLayer::removehint(int which) {
    engine::Node* target = which == 1 ? static_cast<engine::Node*>(requests_) : static_cast<engine::Node*>(grid_);
    if (target) hintParent(target)->removeChildByTag(kHintTag);
}

void FriendsLayer::ShowAddFriendsLayer() {
    if (AddfriendByCode* dialog = AddfriendByCode::create()) addChild(dialog, kPopupZ);
}
