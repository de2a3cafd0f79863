/*
 * Lists the tasks of one of three tiers with their progress, join buttons and reward, and counts
 * down to the next set. init() only sends the request; a good reply builds the screen, stores its
 * data in param_ and opens a tier. After that a tab just rereads param_, while a countdown
 * reaching zero sends the request again and the same reply path redraws. The list and the
 * background are stretched to fit the rows, starting from the sizes taken when the layout was
 * loaded.
 */
#include "game/economy/DailyTaskLayer.h"

#include <algorithm>

#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/RichText.h"
#include "engine/widgets/Text.h"
#include "game/economy/ZQProps.h"
#include "game/framework/GameScene.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/csDialog.h"

using engine::Node;
using engine::Widget;

namespace {
constexpr const char* kTag = "DailyTaskInit";
constexpr const char* kTick = "ttt";
constexpr const char* kFont = "fonts/arial.ttf";
constexpr const char* kBoldFont = "fonts/arialbd.ttf";
const engine::Color3B kWhite{255, 255, 255}, kDone{12, 26, 45}, kGreen{0, 255, 0}, kChosen{26, 126, 176};
} // namespace

DailyTaskLayer::DailyTaskLayer() {
    setIntoActionByType(ActionScaleIn);
    setOutActionByType(ActionScaleOut);
}

DailyTaskLayer* DailyTaskLayer::create() { return engine::createAutoreleased<DailyTaskLayer>(); }

// The reply callback captures this, so a request still under way must not outlive the layer.
DailyTaskLayer::~DailyTaskLayer() { ZQNetWorking::removeNetresquest(this); }

bool DailyTaskLayer::init() {
    if (!ZQShowLayer::init()) return false;
    link();
    return true;
}

void DailyTaskLayer::link() {
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key());
    ZQNetWorking::link_post(this, kPage, body.str(), kTag,
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onHttpRequestCompleted(c, r); });
}

void DailyTaskLayer::_Load() {
    root_ = engine::LayoutLoader::loadNode(kLayout);
    if (!root_) return;
    addChild(root_);
    // The rows find their pictures by frame name, so the sheet has to be loaded before the first
    // row is made.
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    time_ = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root_, "txt_time"));
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(root_, "DailylistPel"));
    bg_ = SlotFunction::seekNodeByName(root_, "daily_bg");
    top_ = SlotFunction::seekNodeByName(root_, "pel_Top");
    for (int i = 0; i < 3; ++i) {
        auto* tab = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(root_, "btn_" + std::to_string(i)));
        if (!tab) continue;
        tab->setTag(i);
        tab->setTouchEnabled(true);
        tab->addClickEventListener([this](engine::Ref* s) { BtnChangeIndex(s); });
    }
    if (auto* close = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(root_, "close_btn"))) {
        close->setTouchEnabled(true);
        // A press scales by 1 + zoom, so -0.1 shrinks the button to 0.9 instead of enlarging it.
        close->setZoomScale(-0.1f);
        close->setPressedActionEnabled(true);
        close->addClickEventListener([this](engine::Ref* s) { onClose(s); });
    }
    // Taken before anything is stretched: ChangeIndex() and reLoadSize() start from these sizes,
    // so the extra height of one tier is not carried into the next.
    if (bg_) bgSize_ = bg_->getContentSize();
    if (list_) listSize_ = list_->getContentSize();
    schedule([this](float dt) { TimeUpadte(dt); }, 1.0f, kTick);
}

void DailyTaskLayer::ActionCallBack() { ShowBackGround(); }

void DailyTaskLayer::onClose(engine::Ref* sender) {
    HideBackGround();
    ZQShowLayer::onClose(sender);
}

void DailyTaskLayer::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    if (!response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "DailyTaskLayer");
        showFailure(true, "");
        return;
    }
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, response->getResponseData()) || !doc.IsObject() || !ReplyRead::has(doc, "code")) {
        showFailure(true, "");
        return;
    }
    if (!ReplyRead::isSuccess(doc)) {
        showFailure(false, ReplyRead::msg(doc));
        return;
    }
    // Comes before the data steps because updateTLabel() and ChangeIndex() write into the nodes
    // that _Load() finds.
    _LoadScene();
    // A deep copy into param_'s own allocator: doc dies at the end of this method, but the tabs
    // read the data later.
    param_.CopyFrom(ReplyRead::httpParamObject(doc), param_.GetAllocator());
    countdown_ = DailyTaskRules::countdownStart(ReplyRead::getInt(param_, "taskTime"));
    updateTLabel();
    shown_ = -1;  // a refresh redraws the tier with the new data
    ChangeIndex(DailyTaskRules::openingTier(param_));
}

// A lost connection keeps the dialog's own text; msg is used only when the server refused. Either
// way OK closes the whole layer, even if the failure came from a later refresh.
void DailyTaskLayer::showFailure(bool connectionLost, const std::string& msg) {
    csDialog* dialog = csDialog::create(connectionLost ? DialogConnectionLost : DialogTips);
    if (!dialog) return;
    if (!connectionLost) dialog->setText(msg);
    dialog->setOkCallBack([this](engine::Ref* d) {
        if (auto* n = dynamic_cast<Node*>(d)) n->removeFromParent();
        onClose(this);
    });
    addChild(dialog, kDialogZ);
}

void DailyTaskLayer::updateTLabel() {
    if (time_) time_->setString(SlotFunction::convertTime(std::max(countdown_, 0)));
}

// Runs once a second. From 2, the first tick shows 1 and the next reaches 0 and sends the request;
// one tick later the value is -1 and the method rests until a reply sets it anew. The request thus
// goes out once per countdown, and a slow reply does not cause a second one.
void DailyTaskLayer::TimeUpadte(float) {
    if (countdown_ < 0) return;
    --countdown_;
    if (countdown_ > 0) updateTLabel();
    else if (countdown_ == 0) link();
}

void DailyTaskLayer::BtnChangeIndex(engine::Ref* sender) {
    if (auto* tab = dynamic_cast<Node*>(sender)) ChangeIndex(tab->getTag());
}

void DailyTaskLayer::ChangeIndex(int tier) {
    if (tier == shown_ || tier < 0 || tier > 2) return;
    shown_ = tier;
    for (int i = 0; i < 3; ++i)
        if (auto* label = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(root_, "txt_lev_" + std::to_string(i))))
            label->setTextColor(i == tier ? engine::Color4B{kChosen.r, kChosen.g, kChosen.b, 255}
                                          : engine::Color4B{255, 255, 255, 255});
    if (!list_) return;
    list_->removeAllItems();
    // reLoadSize() left the list as tall as the previous tier's content; without this reset a
    // shorter tier would start from that taller frame.
    list_->setContentSize(listSize_);
    const DailyTaskRules::Tier t = DailyTaskRules::readTier(param_, tier);
    for (size_t k = 0; k < t.tasks.size(); ++k) addTaskRow(static_cast<int>(k) + 1, t.tasks[k]);
    showReward(t);
    // Lays out the new rows first, so that reLoadSize() measures their real total height.
    list_->refreshView();
    reLoadSize();
}

void DailyTaskLayer::addTaskRow(int number, const DailyTaskRules::Task& task) {
    const bool done = task.done();
    const engine::Color3B runs = done ? kDone : kWhite;
    engine::Layout* row = engine::Layout::create();
    engine::Size size{kRowWidth, kRowHeight};
    engine::RichText* text = engine::RichText::create();
    // With adapting off, the text wraps at kWrapWidth. formatText() must run before the height and
    // the line pieces are read below.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize({kWrapWidth, 0});
    text->pushBackElement(engine::RichElementText::create(0, runs, 255, task.name, kFont, 34));
    text->pushBackElement(engine::RichElementText::create(1, runs, 255, "(", kFont, 34));
    text->pushBackElement(engine::RichElementText::create(2, kGreen, 255, std::to_string(task.reached), kFont, 34));
    text->pushBackElement(engine::RichElementText::create(3, runs, 255, "/" + std::to_string(task.ask) + ")", kFont, 34));
    text->setName("txt_task");
    text->formatText();
    const float textHeight = text->getContentSize().height;
    // Text may fill 80% of the base height; beyond that the row grows by the excess. With a base
    // of 100 and text 110 high, 30 is added, and the row of 130 keeps the same 20 of spare room.
    if (textHeight > size.height * 0.8f) size.height += textHeight - size.height * 0.8f;
    float textY = size.height / 2;
    engine::Button* join = nullptr;
    if (const int level = DailyTaskRules::joinLevel(task)) {
        join = engine::Button::create("DailyTask/DailyTask_btn.png", "DailyTask/DailyTask_btn.png",
                                      "DailyTask/DailyTask_btn.png", Widget::TextureResType::Plist);
        if (join) {
            join->setName("btn_join");
            const engine::Size b = join->getContentSize();
            if (engine::Sprite* label = engine::Sprite::createWithSpriteFrameName("DailyTask/DailyTask_btn_join.png")) {
                label->setPosition(b.width / 2, b.height / 2);
                join->addChild(label);
            }
            join->setAnchorPoint({1, 0});
            join->setTouchEnabled(true);
            join->setZoomScale(-0.1f);
            join->setPressedActionEnabled(true);
            join->addClickEventListener([level](engine::Ref*) {
                if (GameScene* root = GameScene::getInstance()) root->swithToGameLoad(level, "-1", ZQMData::Multi);
            });
            // The last line running into the button puts the button on a line of its own.
            float lineEnd = 0;
            for (const auto& piece : text->getPieces())
                if (piece.line == text->getLineCount() - 1)
                    lineEnd = std::max(lineEnd, piece.position.x + piece.size.width);
            // 70 is the text's left edge and 5 the button's right margin. With a row 800 wide and
            // a button 150 by 60 the limit is 645, so a last line ending at 580, or 650 in the
            // row, collides. A row 100 high then becomes 160 and textY goes from 50 to 110: the
            // text stays 50 below the top and the strip at the bottom is free for the button.
            if (70 + lineEnd >= size.width - 5 - b.width) {
                size.height += b.height;
                textY += b.height;
            }
        }
    }
    row->setContentSize(size);
    text->setAnchorPoint({0, 0.5f});
    text->setPosition(70, textY);
    row->addChild(text);
    if (join) {
        join->setPosition(size.width - 5, 5);
        row->addChild(join, 1);
    }
    if (done) {
        if (engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("DailyTask/DailyTask_select_bg.png")) {
            mark->setName("img_done");
            mark->setPosition(size.width - 47, 31);
            if (engine::Sprite* tick = engine::Sprite::create("Get_icon.png")) {
                tick->setScale(0.657f);
                tick->setPosition(24.5f, 28.5f);
                mark->addChild(tick);
            }
            row->addChild(mark, 1);
        }
    }
    if (engine::NineSliceSprite* back = engine::NineSliceSprite::createWithSpriteFrameName(
            done ? "DailyTask/DailyTask_fillet_select.png" : "DailyTask/DailyTask_fillet.png", {20, 20, 20, 20})) {
        back->setContentSize(size);
        back->setPosition(size.width / 2, size.height / 2);
        back->setName("img_fillet");
        row->addChild(back, -1);
    }
    if (engine::Label* index = engine::Label::createWithTTF(std::to_string(number) + ".", kBoldFont, 42)) {
        index->setColor(done ? kDone : kWhite);
        index->setPosition(37.26f, size.height / 2);
        index->setName("txt_number");
        row->addChild(index);
    }
    list_->pushBackCustomItem(row);
}

void DailyTaskLayer::showReward(const DailyTaskRules::Tier& tier) {
    if (!bg_) return;
    const float width = bg_->getContentSize().width;
    Node* picture = SlotFunction::seekNodeByName(bg_, "img_reward");
    auto* chips = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(bg_, "txt_reward"));
    // Centres two nodes side by side across the background, each anchored at its middle.
    auto pair = [width](Node* left, Node* right) {
        // These are scaled widths, so both nodes need their text and scale set before the call.
        // With a width of 600 and parts of 60 and 140, start is 200, the centres land on 230 and
        // 330, and the pair covers 200 to 400.
        const float lw = left->getBoundingBox().size.width, rw = right->getBoundingBox().size.width;
        const float start = (width - lw - rw) / 2;
        left->setAnchorPoint({0.5f, 0.5f});
        right->setAnchorPoint({0.5f, 0.5f});
        left->setPositionX(start + lw / 2);
        right->setPositionX(start + lw + rw / 2);
    };
    const bool hasChips = !tier.rewardChips.empty();
    if (picture) picture->setVisible(hasChips);
    if (chips) {
        chips->setVisible(hasChips);
        if (hasChips) chips->setString(SlotFunction::convertEnNub(tier.rewardChips));
    }
    if (hasChips && picture && chips) pair(picture, chips);
    // Removed before the early returns below, so a tier without a prop reward does not keep the
    // icon of the previous one.
    bg_->removeChildByName("PropIcon");
    auto* other = dynamic_cast<engine::Text*>(SlotFunction::seekNodeByName(bg_, "txt_other_reward"));
    if (!other) return;
    other->setVisible(!tier.rewardPropType.empty());
    if (tier.rewardPropType.empty()) return;
    PropType type = -1;
    const bool known = ZQProps::parseType(tier.rewardPropType, type);
    other->setString(ZQMData::getInstance()->ReadXMl("DailyTaskPropTx") + "\"" + (known ? ZQProps::name(type) : "") +
                     "\"");
    Node* icon = known ? ZQProps::create(type) : nullptr;
    if (!icon) {
        other->setPositionX(width / 2);
        return;
    }
    icon->setAnchorPoint({0.5f, 0.5f});
    icon->setName("PropIcon");
    const engine::Size own = icon->getContentSize();
    const float fit = other->getContentSize().height * 1.1f;
    // Fits the icon into a square 1.1 times the text height, skipping an empty picture to avoid
    // dividing by zero. With text 40 high the square is 44, so an icon of 88 by 110 gets min(0.5,
    // 0.4) = 0.4.
    if (own.width > 0 && own.height > 0) icon->setScale(std::min(fit / own.width, fit / own.height));
    icon->setPositionY(other->getPositionY());
    bg_->addChild(icon);
    pair(icon, other);
}

// Makes the list as tall as its content and raises the background and the top panel by the
// difference. With a list of 400, content of 550 and a background of 700, extra is 150, and both
// the background's height and the top panel's y become 850. Content shorter than the list adds
// nothing.
void DailyTaskLayer::reLoadSize() {
    if (!list_) return;
    const engine::Size inner = list_->getInnerContainerSize();
    const float extra = std::max(0.0f, inner.height - listSize_.height);
    list_->setContentSize(inner);
    if (bg_) bg_->setContentSize({bgSize_.width, bgSize_.height + extra});
    if (top_) top_->setPositionY(bgSize_.height + extra);
}
