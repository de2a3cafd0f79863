/*
 * Lists the player's props and lets one be switched on, with both steps running as messages over a
 * shared socket controller. init registers the layer for two message types and asks for the list;
 * the answer comes back through onWSMessage, is turned into sorted rows by PropRows, and each row
 * slides in with its own use button. A tap sends a request and sets pending_, which blocks further
 * taps until onOpen has the answer. The layer has to leave the controller's registry before it
 * dies, so onExit and the destructor both take it out.
 */
#include "game/economy/PropLayer.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/services/BoxedInt.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/UILabelParent.h"
#include "game/economy/ZQProps.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/wsController.h"
#include "game/ui/csDialog.h"

using engine::Widget;

namespace {
constexpr const char* kList = "CheckPropList";
constexpr const char* kOpen = "OpenProp";

// StringRef stores the pointer and copies nothing, so type must outlive the document; the callers
// pass the constants above.
rapidjson::Document frame(const char* type) {
    rapidjson::Document d;
    d.SetObject();
    d.AddMember("WebType", rapidjson::StringRef(type), d.GetAllocator());
    return d;
}

Widget* pressable(engine::Node* root, const char* name) {
    auto* w = dynamic_cast<Widget*>(SlotFunction::seekNodeByName(root, name));
    if (w) {
        w->setTouchEnabled(true);
        w->setPressedActionEnabled(true);
        w->setZoomScale(-0.1f);
    }
    return w;
}
} // namespace

PropLayer::~PropLayer() { leaveRegistries(); }

void PropLayer::leaveRegistries() { wsController::getInstance()->removeClient(this); }

bool PropLayer::init() {
    if (!Layer::init()) return false;
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout);
    if (Widget* close = pressable(layout, "btn_close"))
        close->addClickEventListener([this](engine::Ref* sender) { onClose(sender); });
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "GProps_list"));
    if (engine::Timeline* timeline = engine::LayoutLoader::loadTimeline(kLayout)) {
        layout->runAction(timeline);
        timeline->gotoFrameAndPlay(0, false);
    }
    wsController* ws = wsController::getInstance();
    // Registration comes before sending, so that the answer finds its receiver. Only init
    // registers and onExit undoes it, so a layer serves for one stay in the scene.
    ws->setClient(kList, this);
    ws->setClient(kOpen, this);
    ws->sendMsg(kList, frame(kList));
    return true;
}

void PropLayer::onEnter() {
    auto* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [](engine::Touch*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(touches, this);
    Layer::onEnter();
}

void PropLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeListenersForNode(this);
    leaveRegistries();
    Layer::onExit();
}

void PropLayer::onClose(engine::Ref*) { removeFromParent(); }

void PropLayer::onWSMessage(const std::string& type, rapidjson::Document& document) {
    if (type == kList) onList(document);
    else if (type == kOpen) onOpen(document);
}

void PropLayer::onList(const rapidjson::Value& reply) {
    std::vector<PropRow> rows;
    // An answer without a readable list adds no rows and shows no dialog.
    if (!PropRows::read(ReplyRead::socketParam(reply), rows)) return;
    PropRows::sort(rows);
    for (size_t j = 0; j < rows.size(); ++j) addRow(rows[j], static_cast<int>(j));
}

void PropLayer::addRow(const PropRow& model, int index) {
    if (!list_) return;
    engine::Node* item = engine::LayoutLoader::loadNode(kRowLayout);
    if (!item) return;
    // The list holds this plain row and the visible item sits inside it, so the item can slide
    // while the row keeps its place in the list.
    engine::Layout* row = engine::Layout::create();
    row->setContentSize(item->getContentSize());
    item->setTag(kRowTag);
    // One list width to the right of its resting place at 0, where the slide below takes it.
    item->setPosition(list_->getContentSize().width, 0);
    row->addChild(item);
    list_->pushBackCustomItem(row);
    if (auto* name = dynamic_cast<engine::UILabelParent*>(SlotFunction::seekNodeByName(item, "txt_name")))
        name->setUILabelString(model.name);
    if (engine::Node* holder = SlotFunction::seekNodeByName(item, "ICON_NODE")) {
        if (engine::Node* icon = ZQProps::create(model.type)) {
            icon->setAnchorPoint({0.5f, 0.5f});
            holder->addChild(icon);
        }
    }
    if (Widget* use = pressable(item, "btn")) {
        // The two flags can differ: an owned prop stays lit but cannot be pressed while another
        // prop is in use.
        use->setBright(model.bright);
        use->setEnabled(model.enabled);
        // Copied out because model refers to a vector local to onList, which is gone by the time
        // of a tap.
        const int type = model.type;
        use->addClickEventListener([this, type](engine::Ref* sender) { OpenCallBack(sender, type); });
        // The button and the "img_GProps_btn" picture take turns: a prop in use shows the picture
        // in place of the button.
        use->setVisible(!model.inUse);
    }
    if (engine::Node* inUse = SlotFunction::seekNodeByName(item, "img_GProps_btn")) inUse->setVisible(model.inUse);
    // The start is staggered by index: row 0 moves at once, row 3 after 3 * 0.25 = 0.75 seconds,
    // and with a slide of 0.3 it rests at 1.05.
    item->runAction(engine::Sequence::create({engine::Delay::create(kRowGap * static_cast<float>(index)),
                                              engine::Ease::sineIn(engine::Move::to(kRowSlide, {0, 0}))}));
}

void PropLayer::OpenCallBack(engine::Ref*, int propType) {
    // One use at a time: a second tap must not switch on or consume a second prop.
    if (pending_) return;
    // Cleared only in onOpen, so the buttons stay without effect until an answer to "OpenProp"
    // arrives.
    pending_ = true;
    asked_ = propType;
    rapidjson::Document d = frame(kOpen);
    d.AddMember("prizeNumber", propType, d.GetAllocator());
    wsController::getInstance()->sendMsg(kOpen, d);
}

void PropLayer::onOpen(const rapidjson::Value& reply) {
    // The removal below can drop the last reference while this handler is still running.
    engine::RefPtr<PropLayer> hold(this);
    // Cleared before the outcome is looked at, so a refusal lets the player try again.
    pending_ = false;
    if (ReplyRead::isSuccess(reply)) {
        // The server's "propType" wins; the type that was asked for stands in when the answer
        // gives none.
        const int type = ReplyRead::asInt(ReplyRead::find(ReplyRead::socketParam(reply), "propType"), asked_);
        ZQNotification::post("N_SETPROPICON", engine::BoxedInt::create(type));
        removeFromParent();
        return;
    }
    csDialog* dialog = csDialog::create(DialogTips);
    if (!dialog) return;
    dialog->setText(ReplyRead::msg(reply));
    // The dialog never closes itself and takes every touch: its buttons remove it.
    dialog->setOkCallBack([this](engine::Ref* d) { onTouchout(d); });
    dialog->setCloseCallBack([this](engine::Ref* d) { onTouchout(d); });
    addChild(dialog, kDialogZ);
}
