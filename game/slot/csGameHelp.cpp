/*
 * Builds a scrolling pay table from a JSON file, with one panel for each usable symbol entry of
 * the current level. init() loads the page and finds its scroll view, then fill() parses the file,
 * makes the panels and gives their heights to a HelpGrid, which works out the positions and the
 * scroll size. putSymbol() and putPayLines() fill a panel and leave out whatever its layout lacks.
 * A parse error makes the whole page fail, while a level without data only leaves it empty.
 */
#include "game/slot/csGameHelp.h"

#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Widget.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/net/ReplyRead.h"
#include "game/slot/CardMain.h"
#include "game/slot/CardParent.h"
#include "game/slot/HelpGrid.h"
#include "game/social/SocialNodes.h"

namespace {
// The two arrays run in parallel: a key and its count must keep the same index.
constexpr const char* kPayKeys[] = {"five", "four", "three", "two", "one"};
constexpr int kPayCounts[] = {5, 4, 3, 2, 1};

void putSymbol(engine::Node* holder, int level, int code) {
    if (!holder) return;
    CardParent* card = CardMain::createCardByCode(level, code, -10, 0, ZQMData::getInstance()->getCurrentLevelsType());
    if (!card) return;
    card->setAnchorPoint({0.5f, 0.5f});
    card->setPosition(SlotFunction::getContentPoint(holder, {0.5f, 0.5f}));
    const engine::Size own = card->getContentSize();
    // A card with no width or height is not scaled, since it has no size to compare with the
    // holder's; it is still added at the centre.
    if (own.width != 0 && own.height != 0) SlotFunction::ScaleBySize(card, holder->getContentSize());
    holder->addChild(card);
}

// Only the keys present in the entry take a line. An entry with "five" and "three" gives counts
// {5, 3}, and texts[1] is then what three of a kind pays.
void putPayLines(engine::Node* area, const rapidjson::Value& entry) {
    if (!area) return;
    std::vector<int> counts;
    std::vector<std::string> texts;
    for (size_t i = 0; i < 5; ++i)
        if (ReplyRead::has(entry, kPayKeys[i])) {
            counts.push_back(kPayCounts[i]);
            texts.push_back(ReplyRead::getText(entry, kPayKeys[i]));
        }
    // The lines must come back in the order of counts and be no more than them, because texts is
    // read with the same index below.
    const std::vector<HelpGrid::PayLine> lines = HelpGrid::payLines(counts, area->getContentSize().height);
    for (size_t k = 0; k < lines.size(); ++k) {
        engine::Node* line = engine::LayoutLoader::loadNode("csHelp/help_lbl.csb");
        if (!line) return;
        SocialNodes::setText(line, "txt_1", lines[k].label);
        SocialNodes::setText(line, "txt_2", texts[k]);
        engine::Node* first = SlotFunction::seekNodeByName(line, "txt_1");
        engine::Node* second = SlotFunction::seekNodeByName(line, "txt_2");
        // The pay starts where the label ends, so this has to wait until the label's text is set
        // and its width is known.
        if (first && second) second->setPositionX(first->getContentSize().width);
        line->setPosition({0, lines[k].y});
        area->addChild(line);
    }
}
} // namespace

csGameHelp* csGameHelp::create(int levelNumber, ZQMData::LevelType type) {
    return engine::createAutoreleased<csGameHelp>(levelNumber, type);
}

bool csGameHelp::init(int levelNumber, ZQMData::LevelType) {
    if (!ZQShowLayer::init()) return false;
    setIntoActionByType(ActionMoveInLeft);
    setOutActionByType(ActionMoveOutRight);
    showBack(true);
    const ZQMData* data = ZQMData::getInstance();
    // The page style depends on the tag of this level under the current level type, and it also
    // chooses the panels and the grid in fill().
    const bool egypt = JsonData::getInstance()->getTag(levelNumber, data->getCurrentLevelsType()) == JsonData::LevelType_egypt;
    engine::Node* page = engine::LayoutLoader::loadNode(egypt ? "csHelp/egypt_help.csb" : "csHelp/csHelp.csb");
    if (page) {
        addChild(page);
        if (engine::Widget* close = SocialNodes::pressable(page, "btn_close"))
            close->addClickEventListener([this](engine::Ref* sender) { onClose(sender); });
        scroll_ = dynamic_cast<engine::ScrollView*>(SlotFunction::seekNodeByName(page, "scroll_help"));
    }
    // A page without a scroll view opens without reading the file; a failed fill() makes init()
    // fail, and with it create().
    if (scroll_ && !fill(levelNumber, egypt)) return false;
    _LoadScene();
    return true;
}

bool csGameHelp::fill(int levelNumber, bool egypt) {
    const std::string text = SlotFunction::readByFile(kHelpFile);
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    if (doc.HasParseError()) {
        engine::log("GetParseError %s\n", rapidjson::GetParseError_En(doc.GetParseError()));
        return false;
    }
    const ZQMData* data = ZQMData::getInstance();
    const rapidjson::Value& levels = ReplyRead::getArray(doc, ZQMData::levelTypeName(data->getCurrentLevelsType()));
    // Levels count from 1 and the array from 0: level 1 reads entry 0, and level 0 gives -1, which
    // the range test below rejects.
    const int index = data->getCurrentLevels() - 1;
    const rapidjson::Value* cards = nullptr;
    if (levels.IsArray() && index >= 0 && index < static_cast<int>(levels.Size()) && levels[index].IsObject()) {
        const rapidjson::Value& list = ReplyRead::getArray(levels[index], "cardArray");
        if (list.IsArray()) cards = &list;
    }
    if (!cards) {
        engine::log("csGameHelp: no pay table for level %d", data->getCurrentLevels());
        return true;
    }

    HelpGrid grid;
    // The egypt page sets its panels in two columns with a wider gap, the usual page in three.
    grid.columns = egypt ? 2 : 3;
    grid.gap = egypt ? 20 : 10;
    std::vector<engine::Node*> panels;
    for (const auto& entry : cards->GetArray()) {
        if (!entry.IsObject()) continue;
        const bool jackpot = ReplyRead::getText(entry, "cardid") == kJackpotCode;
        const char* file = egypt ? (jackpot ? "csHelp/help_egypt_jackpot.csb" : "csHelp/help_egypt_panel.csb")
                                 : (jackpot ? "csHelp/help_Jackpot.csb" : "csHelp/help_normal.csb");
        engine::Node* panel = engine::LayoutLoader::loadNode(file);
        if (!panel) continue;
        scroll_->addChild(panel);
        panels.push_back(panel);
        // Heights are added only for panels that loaded, so panels[i], panelHeights[i] and later
        // positions[i] belong together; a skipped entry leaves no hole in the grid.
        grid.panelHeights.push_back(panel->getContentSize().height);
        // A code that is no integer leaves the panel without its symbol.
        const int code = ReplyRead::getInt(entry, "cardid", -1);
        if (code >= 0) putSymbol(panel->getChildByName("icon_panel"), levelNumber, code);
        putPayLines(panel->getChildByName("panel_txt"), entry);
    }
    panels_ = panels.size();

    const engine::Size view = scroll_->getContentSize();
    grid.viewWidth = view.width;
    grid.viewHeight = view.height;
    engine::Sprite* line = egypt ? nullptr : engine::Sprite::create("csHelp/help_line.png");
    // The dividing line's height goes into the grid before layout(), so the line can be allowed
    // for; the egypt page has no line, and a picture that fails to load leaves the grid's default.
    if (line) grid.lineHeight = line->getContentSize().height;
    // All the grid's inputs must be set by now: the line position, inner size and panel positions
    // used below are its results.
    grid.layout();
    if (line) {
        line->setAnchorPoint({0.5f, 0.0f});
        line->setPosition({grid.linePosition.x, grid.linePosition.y});
        scroll_->addChild(line);
    }
    scroll_->setInnerContainerSize({grid.innerWidth, grid.innerHeight});
    for (size_t i = 0; i < panels.size(); ++i) {
        // The grid's positions are used as panel centres, hence the middle anchor.
        panels[i]->setAnchorPoint({0.5f, 0.5f});
        panels[i]->setPosition({grid.positions[i].x, grid.positions[i].y});
    }
    return true;
}
