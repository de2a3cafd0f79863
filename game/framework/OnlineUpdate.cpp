/*
 * Works as a chain: entering the layer posts a version request, and the reply chooses the server
 * set and either reports a required app replacement to the parent ZQLogo or starts the update
 * manager. Manager events then drive the labels, silent retries and dialogs until Jump gives
 * control back to the parent. Dialog buttons return through onOK, which re-enters the chain at the
 * request or at the update, according to the dialog's tag. Callbacks that can remove this layer
 * hold a reference to it first, so it outlives its own removal.
 */
#include "game/framework/OnlineUpdate.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/services/FileUtils.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/ZQLogo.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/ui/Loading.h"
#include "game/ui/csDialog.h"

using engine::UpdateEvent;
using engine::UpdateManager;

namespace {

// Counts update-failed events for the whole run; a fresh engine (each test) starts at 0.
int gFailures = 0;
engine::ResetHook resetHook(100, [](const engine::EnginePaths&) { gFailures = 0; });

} // namespace

int OnlineUpdate::getFailureCount() { return gFailures; }
void OnlineUpdate::resetFailureCount() { gFailures = 0; }

OnlineUpdate* OnlineUpdate::create(int a, int b, const std::string& c) {
    return engine::createAutoreleased<OnlineUpdate>(a, b, c);
}

// Repeats the clean-up of onExit, since the request callback and the manager's listener both
// capture a raw pointer to this layer.
OnlineUpdate::~OnlineUpdate() {
    ZQNetWorking::removeNetresquest(this);
    releaseManager();
}

// The three arguments are ignored. Both labels start hidden and stay so until a progress event for
// the version file arrives.
bool OnlineUpdate::init(int, int, const std::string&) {
    if (!Layer::init()) return false;
    auto& files = engine::FileUtils::instance();
    files.addSearchPath(files.writablePath() + "Resources");
    // Owner-only: files here are found before the packaged ones.
    downloadDir_ = ZQMData::getZQWiritePath();
    if (!files.directoryExists(downloadDir_)) files.createFolder(downloadDir_);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    progress_ = engine::Label::createWithSystemFont("", "Arial", 30);
    progress_->setPosition(win.width / 2, win.height / 2 - 200);
    progress_->setVisible(false);
    addChild(progress_, 2);
    second_ = engine::Label::createWithSystemFont("", "Arial", 30);
    second_->setPosition(win.width / 2, win.height / 2 - 170);
    second_->setVisible(false);
    addChild(second_, 2);
    return true;
}

void OnlineUpdate::onEnter() {
    getVersionList();
    Layer::onEnter();
}

void OnlineUpdate::onExit() {
    Layer::onExit();
    ZQNetWorking::removeNetresquest(this);
    releaseManager();
}

void OnlineUpdate::getVersionList() {
    FormBody body;
    body.add("versionCode", ZQMData::getInstance()->appVersion).add("channelCode", ZQLogo::channelCode);
    ZQNetWorking::link_post(
        this, "getResourceVer.asp", body.str(), "getResourceVer",
        [this](engine::HttpClient* client, engine::HttpResponse* response) { onHttpRequestCompleted(client, response); },
        7);
}

void OnlineUpdate::addDialog(int type, const std::string& text, int tag, int z) {
    csDialog* dialog = csDialog::create(static_cast<csDialogType>(type));
    if (!dialog) return;
    if (!text.empty()) dialog->setText(text);
    dialog->setOkCallBack([this](engine::Ref* sender) { onOK(sender); });
    addChild(dialog, z, tag);
}

void OnlineUpdate::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    engine::RefPtr<OnlineUpdate> hold(this);
    if (!response || !response->isSucceed()) {
        ZQNetWorking::reportFailure(response, "OnlineUpdate");
        addDialog(DialogConnectionLost, "", kTagVersionDialog, 10);
        return;
    }
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, response->getResponseData())) {
        addDialog(DialogConnectionLost, "", kTagVersionDialog, 10);
        return;
    }
    const std::string msg = ReplyRead::msg(doc);
    // A refusal, and any reply that gives nothing to go on (no object with
    // "code", no "param" or an empty one), asks the player to try again.
    const rapidjson::Value& param = ReplyRead::httpParam(doc);
    // The order matters: the object test comes before the key lookups, and param is examined only
    // once its key is known to exist.
    if (!doc.IsObject() || !ReplyRead::has(doc, "code") || !ReplyRead::isSuccess(doc) ||
        !ReplyRead::has(doc, "param") || param.Empty()) {
        addDialog(DialogTips, msg.empty() ? ZQMData::getInstance()->ReadXMl("loseNetWork") : msg, kTagVersionDialog,
                  10);
        return;
    }
    for (const auto& element : param.GetArray()) {
        // When there is no local manifest, upgrade below reaches Jump before it returns; the layer
        // has then left its parent and the remaining elements must be skipped.
        if (jumped_ || !getParent()) return;
        // Must come before upgrade, which reads the page base of the server set chosen here.
        if (ReplyRead::has(element, "isTestServer"))
            ZQNetWorking::getInstance()->ReloadNet(ReplyRead::getText(element, "isTestServer") == "1");
        if (ReplyRead::getText(element, "isboolUpdate") == "1") {
            // A required replacement ends the chain without an update. The reference keeps the
            // parent alive while it is told and this layer is removed.
            engine::RefPtr<engine::Node> parent(getParent());
            if (auto* logo = dynamic_cast<ZQLogo*>(parent.get()))
                logo->showNeedUpdate(ReplyRead::getText(element, "downloadUrl"), msg);
            removeFromParentAndCleanup(true);
            return;
        }
        upgrade(nullptr);
    }
}

void OnlineUpdate::upgrade(engine::Ref*) {
    progress_->setString("");
    runThisTest();
}

void OnlineUpdate::removeLoading() {
    if (getChildByTag(kTagLoading)) removeChildByTag(kTagLoading);
}

// The listener is cleared before the reference goes, because another holder, such as the retry
// step in onUpdateEvent, can keep the manager alive and its events would still reach this layer.
void OnlineUpdate::releaseManager() {
    if (!manager_) return;
    manager_->setEventListener(nullptr);
    manager_.reset();
}

void OnlineUpdate::runThisTest() {
    if (jumped_) return;
    // Adds the overlay only if none is shown, so repeated starts do not stack it.
    if (!getChildByTag(kTagLoading)) addChild(Loading::create(true, 0), 1, kTagLoading);
    releaseManager();

    // Relative addresses of the packaged manifest point at the chosen server set.
    UpdateManager::setBaseUrl(ZQNetWorking::getInstance()->getPageBase());
    auto& files = engine::FileUtils::instance();
    manager_ = UpdateManager::create("project.manifest", files.writablePath(), "version.manifest", "project.manifest");
    if (manager_) manager_->setAssetPrefix(kAssetPrefix);
    if (!manager_ || !manager_->isLocalManifestLoaded()) {
        // Without a usable manifest the event is raised by hand, so this case takes the same route
        // as a reported one and goes straight to Jump. Jump also releases the manager, so nothing
        // after this call may use manager_.
        onUpdateEvent(UpdateEvent{UpdateEvent::NoLocalManifest, 0, {}, "no local manifest", manager_.get()});
        return;
    }
    // Set before update(), so that events raised during that call are received too.
    manager_->setEventListener([this](const UpdateEvent& event) { onUpdateEvent(event); });
    manager_->update();
}

void OnlineUpdate::onUpdateEvent(const UpdateEvent& event) {
    engine::RefPtr<OnlineUpdate> hold(this);  // Jump removes this layer
    switch (event.code) {
    case UpdateEvent::NoLocalManifest:
        progress_->setVisible(false);
        second_->setVisible(false);
        Jump(true);
        break;
    case UpdateEvent::ManifestDownloadFailed:
    case UpdateEvent::ManifestParseFailed:
    case UpdateEvent::DecompressFailed:
        removeLoading();
        addDialog(DialogConnectionLost, "", kTagUpdateDialog, 3);
        break;
    case UpdateEvent::AlreadyUpToDate:
    case UpdateEvent::UpdateFinished:
        Jump(true);
        break;
    case UpdateEvent::Progress: {
        char text[64];
        if (event.assetId == UpdateManager::kVersionFileId) {
            std::snprintf(text, sizeof text, "Version file: %.2f%%", event.percent);
            progress_->setVisible(true);
            second_->setVisible(true);
        } else if (event.assetId == UpdateManager::kManifestFileId) {
            std::snprintf(text, sizeof text, "Manifest file: %.2f%%", event.percent);
        } else {
            std::snprintf(text, sizeof text, "%.2f%%", event.percent);
        }
        progress_->setString(text);
        break;
    }
    case UpdateEvent::UpdateFailed:
        ++gFailures;
        // With kSilentRetries at 4, failures one to four retry unseen and the fifth asks the
        // player. Starting the update again leaves the count as it is, so each further failure
        // then asks at once until the count is reset.
        if (gFailures > kSilentRetries) {
            removeLoading();
            addDialog(DialogConnectionLost, "", kTagUpdateDialog, 3);
        } else if (manager_) {
            // A second reference keeps the manager alive through the call, in case an event from
            // it leads to releaseManager.
            engine::RefPtr<UpdateManager> manager(manager_);
            manager->downloadFailedAssets();
        }
        break;
    case UpdateEvent::NewVersionFound:
    case UpdateEvent::AssetUpdated:
    case UpdateEvent::AssetFailed:
        break;
    }
}

void OnlineUpdate::Jump(bool reload) {
    if (jumped_) return;
    // Set before anything is removed, so a nested or later call returns at once and the logo
    // screen is notified no more than once.
    jumped_ = true;
    engine::RefPtr<OnlineUpdate> hold(this);
    removeLoading();
    releaseManager();
    // The parent, taken before this layer leaves it.
    engine::RefPtr<engine::Node> parent(getParent());
    removeFromParentAndCleanup(true);
    if (auto* logo = dynamic_cast<ZQLogo*>(parent.get())) logo->NetWorkload(reload);
}

void OnlineUpdate::onOK(engine::Ref* sender) {
    engine::RefPtr<OnlineUpdate> hold(this);
    engine::RefPtr<engine::Ref> dialog(sender);
    auto* node = dynamic_cast<engine::Node*>(sender);
    // A null sender, or one that is not a node, gets the invalid tag and ends in the default
    // branch without effect.
    switch (node ? node->getTag() : engine::Node::kInvalidTag) {
    case kTagVersionDialog:
        getVersionList();
        // Removed by pointer and not by tag, because the restart above may already have added a
        // new dialog with the same tag.
        node->removeFromParentAndCleanup(true);
        break;
    case kTagUpdateDialog:
        upgrade(nullptr);
        node->removeFromParentAndCleanup(true);
        break;
    case kTagCloseDialog:
        removeFromParentAndCleanup(true);
        break;
    default:
        if (node) node->removeFromParentAndCleanup(true);
        break;
    }
}
