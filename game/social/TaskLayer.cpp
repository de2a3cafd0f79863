/*
 * Fetches the task messages and shows them as rows in a list. Entering the stage calls link(); the
 * reply handler either opens a dialog or stores the "param" array as text and starts _LoadScene(),
 * and _Load() parses that text again to build one TaskLayout per element. A press on a row's
 * button comes back through touchEvent(), which finds the row and hides the list until ShowView()
 * is called. The HTTP callback holds a bare pointer to the layer, so requests are removed on exit
 * and in the destructor.
 */
#include "game/social/TaskLayer.h"

#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/social/SocialNodes.h"
#include "game/social/TaskLayout.h"
#include "game/ui/csDialog.h"

using SocialNodes::ReplyState;

namespace {
constexpr const char* kSelf = "TaskLayer";
constexpr int kConnectTimeout = 7;
} // namespace

TaskLayer::TaskLayer() {
    setIntoActionByType(ActionNoneIn);
    setOutActionByType(ActionNoneOut);
}

TaskLayer* TaskLayer::create() { return engine::createAutoreleased<TaskLayer>(); }

TaskLayer::~TaskLayer() { ZQNetWorking::removeNetresquest(this); }

bool TaskLayer::init() {
    if (!ZQShowLayer::initWithColor({0, 0, 0, 128})) return false;
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(kSheet);
    engine::Node* layout = engine::LayoutLoader::loadNode(kLayout);
    if (!layout) return false;
    addChild(layout, 0, kLayoutTag);
    // Stays null when the layout has no list view of this name; _Load(), intoContent() and
    // ShowView() each test for that.
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(layout, "mail_list"));
    return true;
}

void TaskLayer::onEnter() {
    ZQShowLayer::onEnter();
    link();
}

void TaskLayer::onExit() {
    ZQNetWorking::removeNetresquest(this);
    ZQShowLayer::onExit();
}

void TaskLayer::link() {
    // Drops this layer's earlier request first, so that calling link() again does not leave two
    // replies to handle.
    ZQNetWorking::removeNetresquest(this);
    FormBody body;
    body.add("md5", ZQMData::getInstance()->md5key()).add("userCode", ZQMData::getInstance()->userCode);
    ZQNetWorking::link_post(this, kPage, body.str(), "maillist",
                            [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); },
                            kConnectTimeout);
}

void TaskLayer::onHttpRequestCompleted(engine::HttpResponse* response) {
    // Keeps the layer alive to the end of the handler, even if something called from here removes
    // it from the stage.
    engine::RefPtr<TaskLayer> hold(this);
    rapidjson::Document doc;
    const ReplyState state = SocialNodes::read(response, doc);
    // Only a transport failure is also passed to reportFailure(); an unreadable reply is just
    // logged. The player sees the same connection dialog for both.
    if (state == ReplyState::TransportFailed) {
        ZQNetWorking::reportFailure(response, kSelf);
        return showDialog(DialogConnectionLost, "");
    }
    if (state != ReplyState::Ok) {
        engine::log("HasParseError");
        return showDialog(DialogConnectionLost, "");
    }
    const rapidjson::Value* param = ReplyRead::find(doc, "param");
    if (!ReplyRead::isSuccess(doc) || !param || !param->IsArray()) return showDialog(DialogTips, ReplyRead::msg(doc));
    // `doc` dies with this function, so the array is kept as text. It must be stored before
    // _LoadScene(), because _Load() reads it from paramJson_.
    paramJson_ = SocialNodes::toJson(*param);
    _LoadScene();
}

void TaskLayer::_Load() {
    if (!list_) return;
    rapidjson::Document param;
    if (!ReplyRead::parse(param, paramJson_) || !param.IsArray()) return;
    int index = 0;
    for (const auto& element : param.GetArray()) {
        TaskLayout* row = TaskLayout::create();
        // Stops adding rows when one cannot be created; the rows so far and the end spacer stay.
        if (!row) break;
        struct Field {
            const char* key;
            void (TaskLayout::*set)(const std::string&);
        };
        static const Field fields[] = {
            {"selfid", &TaskLayout::setSelfid},       {"theme", &TaskLayout::setTheme},
            {"descript", &TaskLayout::setDescript},   {"type", &TaskLayout::setType},
            {"isDeal", &TaskLayout::setIsDeal},       {"issueTime", &TaskLayout::setIssueTime},
            {"exchCode", &TaskLayout::setExchCode},   {"sendPeople", &TaskLayout::setSendPeople}};
        // A key missing from the element leaves the row's own initial value in place, since the
        // setter is then not called.
        for (const Field& f : fields)
            if (ReplyRead::has(element, f.key)) (row->*f.set)(ReplyRead::getText(element, f.key));
        // Tags number the rows from 0 in reply order.
        row->setTag(index++);
        row->setTouchEvent([this](engine::Ref* s, engine::Widget::TouchEventType t) { touchEvent(s, t); });
        list_->pushBackCustomItem(row);
    }
    // An empty item of width 0 and height kEndHeight adds 170 units of blank space below the last
    // row.
    engine::Layout* end = engine::Layout::create();
    end->setContentSize({0, kEndHeight});
    list_->pushBackCustomItem(end);
}

void TaskLayer::showDialog(int type, const std::string& text) {
    SocialNodes::dialog(this, type, text, kDialogZ, [this](engine::Ref* d) { onOK(d); });
}

void TaskLayer::onOK(engine::Ref* dialog) {
    // Removing the dialog or closing the popup may release the last reference to the layer while
    // this method still runs.
    engine::RefPtr<TaskLayer> hold(this);
    if (auto* node = dynamic_cast<engine::Node*>(dialog)) node->removeFromParent();
    // Without a list there is nothing to stay for.
    if (!isLoaded()) onClose(this);
}

void TaskLayer::touchEvent(engine::Ref* sender, engine::Widget::TouchEventType type) {
    if (!SocialNodes::rowLight(sender, type)) return;
    // The sender is the button inside the row, not the row itself, so the parents are climbed
    // until a TaskLayout turns up. If none does, the loop ends with null and the press is ignored.
    auto* row = dynamic_cast<engine::Node*>(sender);
    while (row && !dynamic_cast<TaskLayout*>(row)) row = row->getParent();
    if (row) intoContent(row);
}

void TaskLayer::intoContent(engine::Node*) {
    if (!list_) return;
    // Visibility and the enabled flag are switched together here and in ShowView(), so the two
    // calls undo each other exactly.
    list_->setVisible(false);
    list_->setEnabled(false);
}

void TaskLayer::ShowView() {
    if (!list_) return;
    list_->setVisible(true);
    list_->setEnabled(true);
}
