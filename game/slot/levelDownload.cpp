/*
 * Takes the player from the lobby to a table in phases driven by jump(): pictures, sounds, then
 * the room login. Each phase calls jump() again when it is done, directly or from a scheduled
 * callback. The answer in onWSMessage() either hands over to the slot scene, asks whether to retry
 * or ends in ShowJoinError(). Leaving for the lobby goes through CurrentClose(), which undoes the
 * preloading. The bar gets about 95 percent from the pictures and the rest when the login starts.
 */
#include "game/slot/levelDownload.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/LayoutLoader.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/UILabelParent.h"
#include "game/framework/GameScene.h"
#include "game/framework/JsonData.h"
#include "game/framework/SlotFunction.h"
#include "game/framework/ZQNotification.h"
#include "game/framework/ZQSound.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/framework/net/wsController.h"
#include "game/slot/RoomPath.h"
#include "game/ui/csDialog.h"

namespace {
constexpr const char* kLayout = "LevelDownload/Download_level.csb";
constexpr float kDownloadBgRaise = 80.0f;

// Takes the dialog that sent the callback off its parent; a null sender or one that is not a node
// is ignored.
void removeSender(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParent();
}
} // namespace

levelDownload* levelDownload::create(int level, std::string tableCode, ZQMData::LevelType type) {
    return engine::createAutoreleased<levelDownload>(level, std::move(tableCode), type);
}

// Repeats the clean-up of onExit() for an object that is destroyed without ever having been on the
// stage.
levelDownload::~levelDownload() { leaveRegistries(); }

// Takes this object out of each place that could still call it. Every removal names this object,
// so other listeners stay registered.
void levelDownload::leaveRegistries() {
    wsController::getInstance()->removeClient(this);
    ZQNotification::removeAll(this);
    ZQNetWorking::removeNetresquest(this);
    if (GameScene* root = GameScene::getInstance()) root->removeKeyListener(this);
}

void levelDownload::onExit() {
    leaveRegistries();
    Layer::onExit();
}

bool levelDownload::init(int level, std::string tableCode, ZQMData::LevelType type) {
    if (!Layer::init()) return false;
    level_ = level;
    tableCode_ = std::move(tableCode);
    type_ = type;

    // Any node the layout lacks leaves its member null, which is why later code tests the labels
    // and the bar before using them.
    engine::Node* root = engine::LayoutLoader::loadNode(kLayout);
    if (root) addChild(root);
    nodeDown_ = SlotFunction::seekNodeByName(root, "Node_Down");
    nodeLoad_ = SlotFunction::seekNodeByName(root, "Node_Load");
    if (nodeLoad_) {
        progressLabel_ = dynamic_cast<engine::UILabelParent*>(nodeLoad_->getChildByName("lbl_progress"));
        promptLabel_ = dynamic_cast<engine::UILabelParent*>(nodeLoad_->getChildByName("lbl_Prompt"));
        bar_ = dynamic_cast<engine::LoadingBar*>(SlotFunction::seekNodeByName(nodeLoad_, "bar_download"));
    }
    if (nodeDown_) {
        schedule_ = SlotFunction::seekNodeByName(nodeDown_, "txt_schedule");
        downTitle_ = SlotFunction::seekNodeByName(nodeDown_, "txt_down_title");
    }

    JsonData* config = JsonData::getInstance();
    // Refused before anything loads or any socket opens: the level cannot be built.
    if (!config->hasLevel(level_, type_)) {
        engine::log("levelDownload: no configuration for level %d of type %d", level_, static_cast<int>(type_));
        ShowJoinError("");
        // Returns true although the level is refused: a false would destroy the screen and the
        // error dialog with it. No phase has started, so the dialog's OK or the close button is
        // the way on.
        return true;
    }

    const std::string tag = config->getTag(level_, type_);
    if (engine::Node* panel = SlotFunction::seekNodeByName(root, "img_panel")) {
        engine::Vec2 centre(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
        engine::Sprite* picture = engine::Sprite::create(config->getDownloadBg(level_, type_));
        // Normal levels show their picture alone. Other themes get a common background with the
        // picture raised above the centre and drawn over it.
        if (tag == JsonData::LevelType_normal) {
            if (picture) {
                picture->setPosition(centre);
                panel->addChild(picture);
            }
        } else {
            if (engine::Sprite* bg = engine::Sprite::create("dialog_bg.jpg")) {
                bg->setPosition(centre);
                panel->addChild(bg);
            }
            if (picture) {
                picture->setPosition(centre.x, centre.y + kDownloadBgRaise);
                panel->addChild(picture, 1);
            }
        }
    }
    if (auto* button = dynamic_cast<engine::Widget*>(SlotFunction::seekNodeByName(root, "btn_close"))) {
        closeButton_ = button;
        button->setZoomScale(-0.1f);
        button->setPressedActionEnabled(true);
        button->addClickEventListener([this](engine::Ref* sender) { close(sender); });
    }

    tip_ = ZQMData::getInstance()->ReadXMl(tipKeyFor(tag, engine::Random::next()));
    showTip();
    // Starts phase 0. The labels and the bar have to be looked up before this, since an empty
    // preload list runs straight on into the next phase.
    jump();
    return true;
}

// Each theme owns a run of tip numbers: base is the first and range / 10 is how many there are.
// For the vampire theme and a draw of 37, 37 % 20 = 17, 17 / 10 = 1, and 1 + 4 gives "prompt5". A
// negative draw counts as 0, which picks the first tip.
std::string levelDownload::tipKeyFor(const std::string& tag, int random) {
    struct Row {
        const std::string& tag;
        int range, base;
    };
    const Row rows[] = {
        {JsonData::LevelType_dragon, 30, 0},   {JsonData::LevelType_vampire, 20, 4},
        {JsonData::LevelType_egypt, 30, 7},    {JsonData::LevelType_romanholiday, 20, 11},
        {JsonData::LevelType_Pirates, 20, 14}, {JsonData::LevelType_GWTW, 40, 20},
        {JsonData::LevelType_normal, 20, 17},
    };
    for (const Row& r : rows)
        if (r.tag == tag) return "prompt" + std::to_string((std::max(random, 0) % r.range) / 10 + r.base);
    return "";
}

void levelDownload::showTip() {
    if (tip_.empty() || !promptLabel_) return;
    promptLabel_->setUILabelString(tip_);
    // size() counts bytes, so text with multi-byte characters reaches the limit with fewer
    // letters.
    if (tip_.size() < 20) promptLabel_->setScale(1.15f);
}

// Moves the join one phase on. With nothing to preload, loadbyindex() comes back here before it
// has returned, and phase_ already being 1 makes that call go to the sounds instead of repeating
// phase 0.
void levelDownload::jump() {
    // Counted first: a phase may run the next one at once.
    switch (phase_++) {
    case 0: loadbyindex(); break;
    case 1: LoadSound(true); break;
    default: toSlot(); break;
    }
}

// Collects the shared items first and the level's own after them. items_ is kept after loading
// because CurrentClose() unloads from it.
void levelDownload::loadbyindex() {
    items_.clear();
    next_ = 0;
    LevelPreload::readCommon(items_);
    LevelPreload::appendList(JsonData::getInstance()->getLoadlist(level_, type_), items_);
    if (items_.empty()) {
        Loadingtime(0);
        return;
    }
    // Shares 95 percent among the items: 38 items give steps of 2.5. The division is only reached
    // with a list that is not empty.
    step_ = 95.0f / static_cast<float>(items_.size());
    schedule([this](float dt) { loadlist(dt); }, kItemInterval, kTickKey);
}

void levelDownload::loadlist(float) {
    // The bar moves before the end test, so the last tick, which loads nothing, adds one more
    // step. With 38 items it goes from 95 to 97.5; with a single item the clamp stops it at 100.
    setPercentNlabel(percent_ + step_);
    if (next_ >= items_.size()) {
        // The tick must stop before the next phase, or it would call jump() again every 0.1 s.
        unschedule(kTickKey);
        Loadingtime(0);
        return;
    }
    LevelPreload::load(items_[next_++]);
}

void levelDownload::Loadingtime(float) { jump(); }

void levelDownload::LoadSound(bool load) {
    if (!load) {
        // The flag pairs each unload with a preload, so closing before the sound phase, or asking
        // twice, unloads nothing.
        if (soundsLoaded_) ZQSound::getInstance()->unloadMusic(level_, type_);
        soundsLoaded_ = false;
        return;
    }
    ZQSound::getInstance()->preloadMusic(level_, type_);
    soundsLoaded_ = true;
    // Goes on from a later callback rather than at once, which gives the screen a chance to draw
    // before the login starts.
    scheduleOnce([this](float) { jump(); }, kItemInterval, "LoadSound");
}

void levelDownload::setPercentNlabel(float percent) {
    // The clamp also bounds the text: "100.00" is the longest result and fits the buffer.
    percent_ = std::clamp(percent, 0.0f, 100.0f);
    if (bar_) bar_->setPercent(percent_);
    if (progressLabel_) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(percent_));
        progressLabel_->setUILabelString(std::string(text) + "%");
    }
}

// Last phase, run again by onRetry(). It builds the room path, logs in, arms the time-out and
// registers for the answers.
void levelDownload::toSlot() {
    setPercentNlabel(100);
    ZQMData* data = ZQMData::getInstance();
    // The path holds the signature: it is never logged.
    const std::string path = RoomPath::join(data->userCode, level_, tableCode_, type_, data->md5key());
    wsController* ws = wsController::getInstance();
    // An empty path and a refused login end in the same general error; nothing is registered or
    // timed yet.
    if (path.empty() || !ws->wsLogin(path, nullptr)) {
        ShowJoinError("");
        return;
    }
    // Dropping an old timer first gives a retry its full 20 s.
    unschedule(kTimeoutKey);
    scheduleOnce([this](float dt) { OpenGameTimeOut(dt); }, kJoinTimeout, kTimeoutKey);
    for (const char* name : {wsController::ws_gameOpen, wsController::ws_gameOpenSingle, wsController::ws_Error,
                             wsController::ws_Close})
        ws->setClient(name, this);
}

void levelDownload::onWSMessage(const std::string& type, rapidjson::Document& document) {
    // The scene change below may release this screen, so the reference keeps it alive until the
    // method returns.
    engine::RefPtr<levelDownload> hold(this);
    unschedule(kTimeoutKey);
    if (!document.IsObject() || !ReplyRead::has(document, "code")) return;
    if (type != wsController::ws_gameOpen && type != wsController::ws_gameOpenSingle) return;
    const std::string code = ReplyRead::code(document);
    if (code == "0001") {
        if (progressLabel_) progressLabel_->setUILabelString("100.00%");
        SlotFunction::pauseAllChildAction(this);
        // Done before the hand-over, so later messages no longer reach a screen that is being
        // replaced.
        wsController::getInstance()->removeClient(this);
        if (GameScene* root = GameScene::getInstance()) root->swithToGame(level_, document, type_);
        return;
    }
    if (code == "0014") {
        // A repeated answer replaces the earlier question instead of stacking a second one over
        // it.
        removeChildByName(kRetryName);
        csDialog* question = csDialog::create(DialogTipsTwo);
        question->setText(ReplyRead::msg(document));
        question->setName(kRetryName);
        question->setOkCallBack([this](engine::Ref* dialog) { onRetry(dialog); });
        // Saying no removes just the question; the joining screen stays, and its close button
        // leads back.
        question->setNoCallBack([](engine::Ref* dialog) { removeSender(dialog); });
        addChild(question, kDialogZ);
        return;
    }
    ShowJoinError(ReplyRead::msg(document));
}

void levelDownload::onRetry(engine::Ref* dialog) {
    // Held because toSlot() goes on using this screen after the dialog, whose callback is running,
    // has been removed.
    engine::RefPtr<levelDownload> hold(this);
    removeSender(dialog);
    toSlot();
}

void levelDownload::onWSError(const ErrorCode&, std::string) { ShowJoinError(""); }

void levelDownload::onWSClose() { ShowJoinError(""); }

// Silence from the room is treated like a closed socket.
void levelDownload::OpenGameTimeOut(float) { onWSClose(); }

// Common end of every failed join. An empty text selects the stored "joinerror" message, otherwise
// the server's own text is shown.
void levelDownload::ShowJoinError(std::string text) {
    unschedule(kTimeoutKey);
    wsController* ws = wsController::getInstance();
    ws->wsExit();
    ws->removeClient(this);
    // Several failures can follow each other, such as an error and then a close. The first dialog
    // stays, with its text; the socket and timer above are still dealt with each time.
    if (getChildByName(kJoinErrorName)) return;
    csDialog* dialog = csDialog::create(DialogTips);
    dialog->setText(text.empty() ? ZQMData::getInstance()->ReadXMl("joinerror") : text);
    dialog->setName(kJoinErrorName);
    dialog->setOkCallBack([this](engine::Ref* sender) { onOK(sender); });
    addChild(dialog, kDialogZ);
}

void levelDownload::onOK(engine::Ref*) { CurrentClose(); }

void levelDownload::close(engine::Ref*) {
    ZQSound::getInstance()->playrEffic(effic_Button);
    CurrentClose();
}

// Leaves for the lobby, at most once: left_ turns away a second call, for instance from the close
// button after the dialog's OK. The reference keeps the screen alive through switchToMain().
void levelDownload::CurrentClose() {
    engine::RefPtr<levelDownload> hold(this);
    if (left_) return;
    left_ = true;
    // Stops the loading tick first, so no item is loaded after the list has been unloaded.
    unscheduleAllCallbacks();
    for (const PreloadItem& item : items_) LevelPreload::unload(item);
    items_.clear();
    LoadSound(false);
    wsController* ws = wsController::getInstance();
    // Clears the clients of every owner, not just this one, and does so before wsExit(), so
    // closing the socket cannot bring up the join error here.
    ws->removeAllClient();
    ws->wsExit();
    if (GameScene* root = GameScene::getInstance()) root->switchToMain(0);
}
