/*
 * Fills a horizontal list with player heads fetched page by page over HTTP. link() asks the pager
 * for leave, send() posts the offset, and onHttpRequestCompleted() turns the reply into cells; a
 * bounce at the right end calls link() again. While the pager is pending, link() starts nothing,
 * and the page count moves only on a usable reply. A tap hands the user code stored in the cell to
 * a player panel.
 */
#include "game/lobby/level_faces.h"

#include <rapidjson/document.h>

#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQMData.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/LobbyScreens.h"
#include "game/social/SocialNodes.h"

namespace {

constexpr const char* kPage = "checkPeopleOnline.asp";
constexpr const char* kTag = "onlion";
constexpr const char* kRetryKey = "faces_retry";
constexpr int kBusyTag = 2;
constexpr float kPictureShare = 0.796407f;
constexpr float kNameShare = 0.179641f;

// Each init() overwrites this one size, so the strip built last sets the cell size that later
// replies of any strip use.
engine::Size& sharedCell() {
    static engine::Size size;
    return size;
}

// Opacity passes down only through an unbroken chain of cascading parents, so the flag is set on
// the whole tree and not on the root alone.
void cascadeOpacity(engine::Node* node) {
    node->setCascadeOpacityEnabled(true);
    for (engine::Node* child : node->getChildren()) cascadeOpacity(child);
}

} // namespace

std::string FacesPager::checkTypeFor(int levelType) {
    switch (levelType) {
    case ZQMData::Multi: return "0";
    case ZQMData::Single: return "1";
    default: return "-1";
    }
}

// The offset counts players, not pages: after two loaded pages the next request starts at 2 * 10 =
// 20.
std::string FacesPager::body(const std::string& userCode, int levelType, int pages) {
    return FormBody()
        .add("userCode", userCode)
        .add("checkType", checkTypeFor(levelType))
        .add("peopleNumMin", pages * kPageSize)
        .str();
}

bool FacesPager::begin() {
    if (!ready_) return false;
    ready_ = false;
    retries_ = 0;
    return true;
}

void FacesPager::pageLoaded() {
    ++pages_;
    settle();
}

// With kRetries at 2, the first two failures return true and the third returns false, so one
// link() sends at most three times. The page count is untouched, so a resend asks for the same
// players.
bool FacesPager::failed() {
    if (retries_ < kRetries) {
        ++retries_;
        ready_ = false;
        return true;
    }
    settle();
    return false;
}

void FacesPager::settle() {
    ready_ = true;
    retries_ = 0;
}

level_faces* level_faces::create(int levelType) {
    auto* strip = new level_faces();
    if (!strip->init(levelType)) {
        strip->release();
        return nullptr;
    }
    strip->autorelease();
    return strip;
}

// init() already sends a request, so a strip that never reached the stage, and never ran onExit(),
// can still have one pending whose callback holds a bare this.
level_faces::~level_faces() { ZQNetWorking::removeNetresquest(this); }

const engine::Size& level_faces::cellSize() { return sharedCell(); }

bool level_faces::init(int levelType) {
    if (!Layer::init()) return false;
    levelType_ = levelType;
    engine::Widget* root = engine::LayoutLoader::loadWidget("quorvel/Player.ExportJson");
    if (!root) return false;
    root->setTouchEnabled(false);
    addChild(root);
    cascadeOpacity(root);
    list_ = dynamic_cast<engine::ListView*>(SlotFunction::seekNodeByName(root, "ListView_player"));
    if (!list_) return false;
    list_->setClippingEnabled(true);
    list_->setClippingType(engine::Layout::ClippingType::Scissor);
    const float height = list_->getContentSize().height;
    sharedCell() = engine::Size(height * 0.75f, height);
    list_->addEventListener([this](engine::Ref* sender, engine::ScrollView::EventType type) {
        listMoveCallback(sender, static_cast<int>(type));
    });
    // Comes last because the reply handler appends to list_ without a null check.
    link();
    return true;
}

void level_faces::onExit() {
    // A strip off the stage hears no reply; the next build asks again.
    ZQNetWorking::removeNetresquest(this);
    // The timer is the other way back into send(). With request and timer both gone, nothing else
    // would settle a pending pager and link() would go on refusing. The page count stays, so the
    // next link() asks for the page that was cut off.
    unschedule(kRetryKey);
    if (!pager_.isReady()) pager_.settle();
    Layer::onExit();
}

void level_faces::link() {
    if (pager_.begin()) send();
}

void level_faces::send() {
    ZQNetWorking::link_post(this, kPage, FacesPager::body(ZQMData::getInstance()->userCode, levelType_, pager_.pages()),
                            kTag, [this](engine::HttpClient*, engine::HttpResponse* r) { onHttpRequestCompleted(r); });
}

void level_faces::listMoveCallback(engine::Ref*, int event) {
    if (event == static_cast<int>(engine::ScrollView::EventType::BounceRight)) link();
}

void level_faces::onHttpRequestCompleted(engine::HttpResponse* response) {
    if (!response) return;
    removeChildByTag(kBusyTag);
    if (!response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "level_faces");
        // The pager stays pending through the pause, so a bounce in that time can't start a second
        // request.
        if (pager_.failed()) scheduleOnce([this](float) { send(); }, FacesPager::kRetryPause, kRetryKey);
        return;
    }
    rapidjson::Document doc;
    const bool ours = response->getHttpRequest() && response->getHttpRequest()->getTag() == kTag;
    if (!ours || !ReplyRead::parse(doc, response->getResponseData()) || !doc.IsObject() ||
        !ReplyRead::has(doc, "code")) {
        // An answer that arrived but can't be used is not retried; the next bounce asks for the
        // same page.
        pager_.settle();
        return;
    }
    pager_.pageLoaded();
    const engine::Size& size = cellSize();
    for (const auto& element : ReplyRead::httpParam(doc).GetArray()) {
        for (const auto& player : ReplyRead::getArray(element, "peopleNum").GetArray()) {
            engine::Widget* cell = createHead(ReplyRead::getText(player, "userName"),
                                              ReplyRead::getText(player, "touxiangCode"), size,
                                              ReplyRead::getText(player, "VIPLevel"));
            cell->setValueSlot(engine::Value(ReplyRead::getText(player, "userCode")));
            cell->setTouchEnabled(true);
            // The cell is captured as a bare pointer since it owns this listener; a counted
            // reference would make the cell keep itself alive.
            cell->addTouchEventListener([this, cell](engine::Ref*, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) onPlayerClick(cell);
            });
            list_->pushBackCustomItem(cell);
        }
    }
}

void level_faces::onPlayerClick(engine::Widget* cell) {
    LobbyScreens::Args args;
    args.text = cell->getValueSlot().asString();
    args.number = 1;
    if (engine::Node* panel = LobbyScreens::create(LobbyScreens::Screen::UserInfo_Main, args))
        ZQNotification::post("N_MAINADDCHILD", panel);
}

engine::Widget* level_faces::createHead(const std::string& name, const std::string& headCode,
                                        const engine::Size& size, const std::string& vipLevel) {
    engine::Layout* cell = engine::Layout::create();
    cell->setContentSize(size);
    // A 120 x 160 cell gets a picture about 95.6 square centred at y 104, so its lower edge is
    // near 56. The name is centred at (160 - 95.6) / 2 = 32.2, below that edge.
    const float side = size.width * kPictureShare;
    engine::Node* picture = createHeadimg({side, side}, headCode, vipLevel);
    picture->setPosition(size.width * 0.5f, size.height * 0.65f);
    cell->addChild(picture, 1);
    engine::Label* label = engine::Label::createWithTTF(name, "fonts/arial.ttf", size.width * kNameShare);
    label->setName("lbl_name");
    label->setTextColor({255, 255, 255, 255});
    label->enableOutline({0, 0, 0, 255});
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(size.width * 0.5f, (size.height - side) * 0.5f);
    cell->addChild(label, 1);
    return cell;
}

engine::Node* level_faces::createHeadimg(const engine::Size& size, const std::string& headCode,
                                         const std::string& vipLevel) {
    engine::Node* holder = SocialNodes::picture(headCode, size, &vipLevel, 1);
    holder->setAnchorPoint({0.5f, 0.5f});
    return holder;
}
