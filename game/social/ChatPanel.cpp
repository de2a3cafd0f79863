/*
 * Keeps the chat lines received over the socket and shows them twice: the latest in the bar, all
 * of them in a table. onWSMessage() is the only place that adds to the history; the table
 * callbacks read it by row index. The bar is built in init, while the list and edit box come later
 * through onLoadListNeed(), so code that touches them checks for null. Touches are judged by where
 * they begin and end, with the decision left to ChatRules, and setPanelVisit() swaps bar and list.
 */
#include "game/social/ChatPanel.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/Text.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/social/ChatRules.h"
#include "game/social/SocialRequests.h"
#include "game/ui/MTableView.h"
#include "game/ui/RollLabel.h"

namespace {
// Tags by which tableCellAtIndex() finds the two labels again in a recycled cell.
constexpr int kNameTag = 1;
constexpr int kMessageTag = 2;
// Shared by every panel: the name colour is the bar layout's "txt_name" colour.
engine::Color4B& nameColour() {
    // Returned by reference so that init can overwrite it. The value here serves until a bar with
    // a name label has been loaded.
    static engine::Color4B colour{26, 158, 221, 255};
    return colour;
}
const engine::Color4B kMessageColour{255, 255, 255, 255};
const engine::Color4B kSystemColour{128, 128, 128, 255};

// The result is in the coordinates of the node's parent, so it suits only a sibling of that node.
// A box at (10, 5) sized 80 by 30 gives (90, 20).
engine::Vec2 middleRight(engine::Node* n) {
    const engine::Rect box = n->getBoundingBox();
    return {box.origin.x + box.size.width, box.origin.y + box.size.height / 2};
}

engine::Rect worldRect(engine::Node* n) {
    const engine::Vec2 origin = n->convertToWorldSpace({0, 0});
    return {origin.x, origin.y, n->getContentSize().width, n->getContentSize().height};
}
} // namespace

ChatPanel* ChatPanel::create(const engine::Size& size) { return engine::createAutoreleased<ChatPanel>(size); }

// Undoes the setClient calls of init, so the controller does not keep a pointer to a destroyed
// panel.
ChatPanel::~ChatPanel() { wsController::getInstance()->removeClient(this); }

bool ChatPanel::init(const engine::Size& size) {
    if (!Node::init()) return false;
    setContentSize(size);
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kFrames);
    bar_ = engine::LayoutLoader::loadNode(kLayout);
    if (!bar_) return false;
    // Anchored by its top left corner and placed at the panel's full height, so the bar hangs from
    // the upper edge.
    bar_->setAnchorPoint({0, 1});
    bar_->setPosition(0, size.height);
    addChild(bar_);
    name_ = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(bar_, "txt_name"));
    // The bar message and the table rows later take over this font, size and colour, so it has to
    // be read before they are built.
    if (name_) {
        fontSize_ = name_->getFontSize();
        fontName_ = name_->getFontName();
        nameColour() = name_->getTextColor();
    }
    // The layout's plain message text gives way to a RollLabel, which takes the place right of the
    // name.
    if (engine::Node* old = SlotFunction::seekNodeByName(bar_, "txt_msg")) old->removeFromParentAndCleanup(true);
    barMessage_ = RollLabel::create();
    if (barMessage_) {
        barMessage_->setSystemFontName(fontName_);
        barMessage_->setSystemFontSize(fontSize_);
        barMessage_->setTextColor(kMessageColour);
        barMessage_->setAnchorPoint({0, 0.5f});
        // The message must share the name's parent, because middleRight() answers in that parent's
        // coordinates.
        if (name_ && name_->getParent()) {
            barMessage_->setPosition(middleRight(name_));
            name_->getParent()->addChild(barMessage_);
        } else {
            bar_->addChild(barMessage_);
        }
    }
    // Registered from init until destruction, not just while on stage, so leaving the stage does
    // not by itself end the registration.
    wsController* ws = wsController::getInstance();
    ws->setClient(wsController::ws_effects_Chat, this);
    ws->setClient(wsController::ws_SendChat, this);
    return true;
}

void ChatPanel::onEnter() {
    Node::onEnter();
    // A new listener for each entry, since onExit() removes those of this node.
    auto* listener = engine::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t) { return onTouchBagen(t); };
    listener->onTouchEnded = [this](engine::Touch* t) { onTouchEnd(t); };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(listener, this);
    setPanelVisit(false);
}

void ChatPanel::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    Node::onExit();
}

void ChatPanel::onLoadListNeed(engine::Node* parent, int z, const engine::Vec2& position, const engine::Vec2& anchor) {
    // Loads the list once: a second call changes nothing. After a failed load list_ is still null,
    // so a later call can try again.
    if (!parent || list_) return;
    list_ = engine::LayoutLoader::loadNode(kListLayout);
    if (!list_) return;
    list_->setPosition(position);
    list_->setAnchorPoint(anchor);
    parent->addChild(list_, z);
    if (engine::Node* holder = SlotFunction::seekNodeByName(list_, "pel_listview")) {
        engine::Layer* container = engine::Layer::create();
        container->setAnchorPoint({0, 0});
        // The panel is both data source and delegate of the table, and delegate of the edit box
        // below, so it must be alive whenever they call back.
        table_ = MTableView::create(this, holder->getContentSize(), container);
        if (table_) {
            table_->setDelegate(this);
            table_->setDirection(engine::ScrollView::Direction::Vertical);
            table_->setViewSize(holder->getContentSize());
            table_->setTouchEnabled(true);
            table_->setPosition(0, 0);
            table_->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TopDown);
            holder->addChild(table_);
            // Fills the table with lines that arrived before the list was loaded.
            table_->reloadData();
        }
    }
    if (engine::Node* holder = SlotFunction::seekNodeByName(list_, "pel_write")) {
        edit_ = engine::EditBox::create(holder->getContentSize(), "chat_panel_write.png",
                                        engine::Widget::TextureResType::Plist);
        if (edit_) {
            edit_->setPlaceHolder(kPlaceholder);
            edit_->setPlaceholderFont("fonts/arial.ttf", 40);
            edit_->setFont("fonts/arial.ttf", 40);
            edit_->setDelegate(this);
            edit_->setInputMode(engine::EditBox::InputMode::Any);
            edit_->setReturnType(engine::EditBox::KeyboardReturnType::Send);
            edit_->setMaxLength(kMaxLength);
            edit_->setAnchorPoint({0, 0});
            edit_->setPosition(0, 0);
            holder->addChild(edit_);
        }
    }
    // The list starts hidden, with the bar in view.
    setPanelVisit(false);
}

// Also false before the list has been loaded.
bool ChatPanel::isListOpen() const { return list_ && list_->isVisible(); }

void ChatPanel::setPanelVisit(bool open) {
    if (list_) list_->setVisible(open);
    if (bar_) bar_->setVisible(!open);
}

void ChatPanel::closeList() {
    setPanelVisit(false);
    if (edit_) edit_->setText("");
}

bool ChatPanel::insidePanel(const engine::Vec2& world) const {
    return worldRect(const_cast<ChatPanel*>(this)).containsPoint(world);
}

// The list hangs on another parent, so it is tested by its own rectangle and not by that of the
// panel.
bool ChatPanel::insideList(const engine::Vec2& world) const {
    if (!list_) return false;
    const engine::Vec2 origin = list_->convertToWorldSpace({0, 0});
    return engine::Rect(origin.x, origin.y, list_->getContentSize().width, list_->getContentSize().height)
        .containsPoint(world);
}

bool ChatPanel::onTouchBagen(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    // Both results are kept for onTouchEnd(), which needs to know where the touch started as well
    // as where it ended.
    touchBeganInList_ = insideList(at);
    touchBeganInPanel_ = insidePanel(at);
    return ChatRules::takesTouch(isListOpen(), touchBeganInPanel_);
}

void ChatPanel::onTouchEnd(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    switch (ChatRules::touchEnd(isListOpen(), touchBeganInList_, insideList(at), touchBeganInPanel_, insidePanel(at))) {
    case ChatRules::TouchEnd::Close: closeList(); break;
    case ChatRules::TouchEnd::Open: setPanelVisit(true); break;
    case ChatRules::TouchEnd::Nothing: break;
    }
}

void ChatPanel::setlast(const std::string& name, const std::string& message) {
    if (!name_) return;
    // The colon goes only after a real name; a line without a sender shows none.
    name_->setString(name.empty() ? name : name + ":");
    if (!barMessage_) return;
    barMessage_->setString(message);
    // Placed anew each time, because the name's width has just changed.
    barMessage_->setPosition(middleRight(name_));
    // Passes on the room left beside the name: a panel 600 wide with a name 120 wide at x 10
    // leaves 600 - 120 - 10 = 470.
    barMessage_->run(getContentSize().width - name_->getContentSize().width - name_->getPositionX());
}

void ChatPanel::senMsg(const std::string& text) {
    wsController::getInstance()->sendMsg(wsController::ws_SendChat, SocialRequests::sendChat(text));
}

void ChatPanel::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type != wsController::ws_effects_Chat) return;  // a "SendChat" reply says nothing
    const rapidjson::Value& param = ReplyRead::socketParam(document);
    const std::string name = ReplyRead::getText(param, "sendUserName");
    const std::string message = ReplyRead::getText(param, "spendMessage");
    setlast(name, message);
    // Stored even without a table; onLoadListNeed() shows these lines later.
    history_.emplace_back(name, message);
    if (!table_) return;
    const engine::Size view = table_->getViewSize();
    // Content height, resting place and offset must be read before reloadData(), which changes
    // them. They tell whether the view stood at its resting place, and so whether it should follow
    // the new line.
    const float before = table_->getContainer() ? table_->getInnerContainerSize().height : 0;
    const float rest = ChatRules::restY(before, view.height, table_->minContainerOffset().y);
    const engine::Vec2 offset = table_->getContentOffset();
    const bool follow = ChatRules::follows(offset.y, rest);
    table_->reloadData();
    // The engine's reload starts a new content at its top; a reader keeps their place.
    if (!follow) return table_->setContentOffset(offset, false);
    const engine::Size content = table_->getInnerContainerSize();
    // Offset 0 shows the lower end of a content taller than the view, where the newest row is. A
    // shorter one is pushed up to the top edge: 207 in a view of 400 gets y = 193.
    if (content.height > view.height) table_->setContentOffset({0, 0}, false);
    else table_->setContentOffset({view.width - content.width, view.height - content.height}, false);
}

engine::Size ChatPanel::tableCellSizeForIndex(engine::TableView* table, long) {
    // Rows share one height whatever the text, so the index is not needed.
    return {table ? table->getViewSize().width : 0, kRowHeight};
}

long ChatPanel::numberOfCellsInTableView(engine::TableView*) { return static_cast<long>(history_.size()); }

engine::TableViewCell* ChatPanel::tableCellAtIndex(engine::TableView* table, long idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    const float width = table->getViewSize().width;
    // The labels and the line are built only for a new cell; a recycled one brings them along.
    // Everything that depends on the row is set further down.
    if (!cell) {
        cell = engine::TableViewCell::create();
        engine::Label* name = engine::Label::createWithSystemFont("", fontName_, fontSize_);
        name->setTextColor(nameColour());
        name->setAnchorPoint({0, 0.5f});
        cell->addChild(name, 1, kNameTag);
        RollLabel* message = RollLabel::create();
        message->setSystemFontName(fontName_);
        message->setSystemFontSize(fontSize_);
        message->setTextColor(kMessageColour);
        message->setAnchorPoint({0, 0.5f});
        cell->addChild(message, 1, kMessageTag);
        if (engine::Sprite* line = engine::Sprite::createWithSpriteFrameName("chat_panel_line.png")) {
            line->setAnchorPoint({0.5f, 0});
            line->setPosition(width / 2, 0);
            cell->addChild(line);
        }
    }
    // An index outside the history still returns a usable cell, not null.
    if (idx < 0 || static_cast<size_t>(idx) >= history_.size()) return cell;
    const auto& [who, what] = history_[static_cast<size_t>(idx)];
    auto* name = dynamic_cast<engine::Label*>(cell->getChildByTag(kNameTag));
    auto* message = dynamic_cast<RollLabel*>(cell->getChildByTag(kMessageTag));
    if (!name || !message) return cell;
    name->setString(who.empty() ? who : who + ":");
    message->setString(what);
    // A recycled cell may have shown the other kind of line, so both branches set anchor, colour,
    // font size and position of the message again. Leaving one out would carry the old look over.
    if (who.empty()) {
        // A line from the system: centred, grey and smaller.
        message->setAnchorPoint({0.5f, 0.5f});
        message->setPosition(width / 2, kRowHeight / 2);
        message->setTextColor(kSystemColour);
        // With the default size of 24 this gives 19.
        message->setSystemFontSize(fontSize_ - 5);
        message->run(width);
    } else {
        message->setAnchorPoint({0, 0.5f});
        message->setSystemFontSize(fontSize_);
        message->setTextColor(kMessageColour);
        // The name is placed before the message, since middleRight() reads its box. With a row 600
        // wide and a name 150 wide, the message starts at x 150 and gets 450 to run in.
        name->setPosition(0, kRowHeight / 2);
        message->setPosition(middleRight(name));
        message->run(width - name->getContentSize().width);
    }
    return cell;
}

// The three editing callbacks just log; sending happens in editBoxReturn().
void ChatPanel::editBoxEditingDidBegin(engine::EditBox*) { engine::log("editBoxEditingDidBegin"); }
void ChatPanel::editBoxEditingDidEnd(engine::EditBox*) { engine::log("editBoxEditingDidEnd"); }
void ChatPanel::editBoxTextChanged(engine::EditBox*, const std::string& text) {
    engine::log("editBoxTextChanged:%s", text.c_str());
}

void ChatPanel::editBoxReturn(engine::EditBox* box) {
    if (!box || box->getText().empty()) return;
    // Sent first, as the next line overwrites the text. An empty box was turned away above, so
    // Return on it sends nothing.
    senMsg(box->getText());
    box->setText("");
}
