/*
 * Declares one node that is at once the socket client, the data source of the table and the
 * delegate of the edit box, so all of them work on a single history. The expected order is
 * create(), then onLoadListNeed() with a parent for the list; until then lines are collected and
 * only the bar shows them. The node pointers are plain ones, with the scene tree as owner.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "engine/scene/Node.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/TableView.h"
#include "game/framework/net/wsDelegate.h"

class MTableView;
class RollLabel;
namespace engine {
class Label;
class Text;
class Touch;
} // namespace engine

// The table chat: a one-line bar with the last line received, and a list of
// the table's whole history with an edit box, shown in the bar's place while
// open. Lines arrive as "effects_Chat"; a sent line shows when the server
// echoes it. The history is never trimmed.
class ChatPanel : public engine::Node,
                  public engine::TableViewDataSource,
                  public engine::TableViewDelegate,
                  public wsDelegate,
                  public engine::EditBoxDelegate {
public:
    static constexpr const char* kLayout = "ChatPanel.csb";
    static constexpr const char* kListLayout = "ChatList.csb";
    static constexpr const char* kFrames = "chat/chat_frames.plist";
    static constexpr const char* kPlaceholder = "Click to send a msg";
    // Height of every table row; system lines are centred on half of it, 34.5.
    static constexpr float kRowHeight = 69;
    // Limit given to the edit box for one typed line.
    static constexpr int kMaxLength = 100;

    static ChatPanel* create(const engine::Size& size);
    // Fails only if the base node or the bar layout does; a bar without a name label is accepted.
    virtual bool init(const engine::Size& size);

    // Ignored for a null parent or once a list exists.
    void onLoadListNeed(engine::Node* parent, int z, const engine::Vec2& position, const engine::Vec2& anchor);
    // Shows either the list or the bar, never both once the two are loaded.
    void setPanelVisit(bool open);
    void setlast(const std::string& name, const std::string& message);
    void senMsg(const std::string& text);
    void onWSMessage(const std::string& type, rapidjson::Document& document) override;

    engine::Size tableCellSizeForIndex(engine::TableView* table, long idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long idx) override;
    long numberOfCellsInTableView(engine::TableView* table) override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    // The result says whether the panel claims the touch; onTouchEnd() relies on the flags stored
    // here.
    bool onTouchBagen(engine::Touch* touch);
    void onTouchEnd(engine::Touch* touch);

    // A live reference: it grows as lines arrive, so iterators into it do not last.
    const std::vector<std::pair<std::string, std::string>>& getHistory() const { return history_; }
    engine::Node* getBar() const { return bar_; }
    engine::Text* getNameLabel() const { return name_; }
    RollLabel* getBarMessage() const { return barMessage_; }
    engine::Node* getList() const { return list_; }
    MTableView* getTable() const { return table_; }
    engine::EditBox* getEditBox() const { return edit_; }
    bool isListOpen() const;

    ChatPanel() = default;

protected:
    ~ChatPanel() override;
    void onEnter() override;
    void onExit() override;

private:
    using engine::Node::init;
    bool insidePanel(const engine::Vec2& world) const;
    bool insideList(const engine::Vec2& world) const;
    void closeList();

    // Sender and message in order of arrival, where the position is also the table row. An empty
    // sender marks a system line.
    std::vector<std::pair<std::string, std::string>> history_;
    engine::Node* bar_ = nullptr;
    engine::Text* name_ = nullptr;
    RollLabel* barMessage_ = nullptr;
    // Used as it stands if the bar has no name label to read a size from.
    float fontSize_ = 24;
    std::string fontName_;
    // Null until onLoadListNeed() has succeeded, as are the table and the edit box.
    engine::Node* list_ = nullptr;  // on the parent given to onLoadListNeed
    MTableView* table_ = nullptr;
    engine::EditBox* edit_ = nullptr;
    // Written when a touch begins and read when it ends.
    bool touchBeganInList_ = false;
    bool touchBeganInPanel_ = false;
};
