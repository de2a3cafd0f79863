/*
 * Builds a popup that lists announcement records taken from the JSON text held by ZQMData. _Load
 * parses that text, turns each record into a list item named after its area, asks order for the
 * display sequence and pushes the items into the list view in that sequence. A text without usable
 * records gives no list; the popup then schedules its own removal, and onExit cancels that timer.
 * Closing goes through onCloseTouch, which can first have the lobby open its advertising screen.
 */
#include "game/lobby/Announce.h"

#include <algorithm>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Widget.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/lobby/CustomsScene.h"
#include "game/ui/DropLayer.h"

namespace {

constexpr const char* kFont = "fonts/arial.ttf";
constexpr const char* kSeparator = "------------------------------------------------";
constexpr const char* kDefault = "default";
constexpr float kListWidth = 570, kListHeight = 800;

// Items named "default" have no sort key; order keeps them in place and sorts the rest around
// them.
bool numbered(const std::string& name) { return name != kDefault; }

int areaOf(const std::string& name) {
    // Built without an allocator, the value only points at name's characters, so it must not
    // outlive name. It lets ReplyRead::asInt do the conversion from text.
    const rapidjson::Value text(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    return ReplyRead::asInt(&text);
}

} // namespace

bool Announce::parse(const std::string& text, std::vector<AnnounceRecord>& records) {
    // Cleared before the checks, so a failed parse leaves the caller an empty vector rather than
    // old records.
    records.clear();
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, text) || !doc.IsArray() || doc.Empty()) return false;
    for (const auto& r : doc.GetArray()) {
        AnnounceRecord record;
        record.notice = ReplyRead::getText(r, "systemnotice");
        record.theme = ReplyRead::getText(r, "systemtheme");
        record.picture = ReplyRead::getText(r, "ispic") == "1";
        record.picPath = ReplyRead::getText(r, "picpath");
        record.area = ReplyRead::getText(r, "area");
        records.push_back(std::move(record));
    }
    return true;
}

// Collects the positions of the numbered items, sorts a copy by area and writes the sorted indexes
// back into those same positions. For {"3", "default", "1"} the positions are 0 and 2, the sorted
// copy is 2, 0, and the result is {2, 1, 0}. The stable sort keeps items of equal area in their
// incoming order.
std::vector<size_t> Announce::order(const std::vector<std::string>& names) {
    std::vector<size_t> numberedItems;
    for (size_t i = 0; i < names.size(); ++i)
        if (numbered(names[i])) numberedItems.push_back(i);
    std::vector<size_t> sorted = numberedItems;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&names](size_t a, size_t b) { return areaOf(names[a]) < areaOf(names[b]); });
    std::vector<size_t> out(names.size());
    for (size_t i = 0; i < names.size(); ++i) out[i] = i;
    for (size_t k = 0; k < numberedItems.size(); ++k) out[numberedItems[k]] = sorted[k];
    return out;
}

Announce* Announce::create() {
    auto* popup = new Announce();
    if (!popup->init()) {
        popup->release();
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

bool Announce::init() {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionScaleIn);
    setOutActionByType(ActionScaleOut);
    return true;
}

void Announce::onEnter() {
    ZQShowLayer::onEnter();
    _LoadScene();
}

void Announce::onExit() {
    // Cancels the removal _Load may have scheduled, whose callback captures this.
    unschedule("announce_none");
    ZQShowLayer::onExit();
}

void Announce::_Load() {
    if (DropLayer* drop = DropLayer::create()) addChild(drop);
    engine::Widget* panel = engine::LayoutLoader::loadWidget("quorvel/Drop.ExportJson");
    if (panel) {
        addChild(panel, 0, kPanelTag);
        if (auto* close = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(panel, "btn_close"))) {
            close->setTouchEnabled(true);
            close->addTouchEventListener([this](engine::Ref* sender, engine::Widget::TouchEventType type) {
                onCloseTouch(sender, static_cast<int>(type));
            });
        }
    }
    list_ = engine::ListView::create();
    list_->setDirection(engine::ScrollView::Direction::Vertical);
    list_->setContentSize({kListWidth, kListHeight});
    list_->setTouchEnabled(true);
    list_->setBounceEnabled(false);
    list_->setTag(kListTag);
    list_->setAnchorPoint({0.5f, 0});
    list_->setPosition(360, 240);

    std::vector<AnnounceRecord> records;
    if (!parse(ZQMData::getInstance()->getAnnounceText(), records)) {
        // Not while the stage is entering this popup: on the next frame.
        scheduleOnce([this](float) { removeFromParent(); }, 0, "announce_none");
        return;
    }
    std::vector<engine::Widget*> items;
    std::vector<std::string> names;
    for (const AnnounceRecord& record : records) {
        items.push_back(item(record, kListWidth));
        names.push_back(items.back()->getName());
    }
    std::vector<engine::Widget*> placed;
    for (size_t index : order(names)) placed.push_back(items[index]);
    if (placed.size() >= 3)
        if (engine::Node* separator = placed[placed.size() - 2]->getChildByTag(kSeparatorTag))
            separator->setVisible(false);
    for (engine::Widget* w : placed) list_->pushBackCustomItem(w);
    list_->refreshView();
    if (panel) panel->addChild(list_);
    else addChild(list_);
}

engine::Widget* Announce::item(const AnnounceRecord& record, float width) {
    engine::Layout* item = engine::Layout::create();
    // The name doubles as the sort key: _Load reads it back for order, and an empty area becomes
    // "default".
    item->setName(record.area.empty() ? kDefault : record.area);
    float y = 0;
    // Places each node at the current y and then moves y past it, with kGap added once y is above
    // 0. If the separator is 35 high, the notice starts at 35 + 10 = 45.
    auto stack = [&](engine::Node* node, float x, const engine::Vec2& anchor) {
        if (y > 0) y += kGap;
        node->setAnchorPoint(anchor);
        node->setPosition(x, y);
        item->addChild(node);
        y += node->getContentSize().height;
    };
    engine::Label* separator = engine::Label::createWithTTF(kSeparator, kFont, 30);
    separator->setTag(kSeparatorTag);
    stack(separator, width / 2, {0.5f, 0});
    engine::Label* notice = engine::Label::createWithTTF(record.notice, kFont, 30, {width, 0},
                                                         engine::TextHAlignment::Center);
    notice->setName("systemnotice");
    stack(notice, width / 2, {0.5f, 0});
    engine::Label* theme = engine::Label::createWithTTF(record.theme, kFont, 40, {width, 0});
    theme->setName("systemtheme");
    theme->setTextColor({255, 236, 58, 255});
    stack(theme, 0, {0, 0});
    // The picture is optional: with the flag off, an empty path, no such file or a failed load,
    // the item ends after the theme.
    if (record.picture && !record.picPath.empty() && engine::FileUtils::instance().fileExists(record.picPath))
        if (engine::Sprite* picture = engine::Sprite::create(record.picPath)) {
            picture->setName("picpath");
            stack(picture, width / 2, {0.5f, 0});
        }
    item->setContentSize({width, y});
    return item;
}

void Announce::onCloseTouch(engine::Ref*, int type) {
    const auto event = static_cast<engine::Widget::TouchEventType>(type);
    if (event == engine::Widget::TouchEventType::Began) {
        ZQSound::getInstance()->stopEffic(effic_Button);
        ZQSound::getInstance()->playrEffic(effic_Button);
        return;
    }
    if (event != engine::Widget::TouchEventType::Ended) return;
    // The lobby is looked up through the parent, so this comes before onClose; under any other
    // kind of parent the step is skipped.
    if (showOther_)
        if (auto* lobby = dynamic_cast<CustomsScene*>(getParent())) lobby->ShowFL();
    onClose(this);
}
