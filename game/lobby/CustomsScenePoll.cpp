// The lobby's poll "scatterinfo.asp" and its popup queue.
#include <memory>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/net/HttpResponse.h"
#include "game/economy/DailyTaskTips.h"
#include "game/framework/AppStatistics.h"
#include "game/framework/GameScene.h"
#include "game/framework/ZQMData.h"
#include "game/framework/net/FormBody.h"
#include "game/framework/net/ReplyRead.h"
#include "game/framework/net/ZQNetWorking.h"
#include "game/lobby/CustomsScene.h"
#include "game/lobby/Customs_level.h"
#include "game/ui/ZQShowLayer.h"
#include "game/ui/csDialog.h"

using engine::Node;
using Screen = LobbyScreens::Screen;

namespace {
constexpr const char* kPollPage = "scatterinfo.asp";
constexpr const char* kPollTag = "reload";
constexpr float kQueueStep = 0.1f;
constexpr float kBannerSlide = 1.0f, kBannerStay = 7.0f;
constexpr int kInvitationZ = 3, kBannerZ = 4, kTakenOverZ = 4;
constexpr int kTaskEvent = 34;
} // namespace

// The entry at the front is the one on show, and it stays in the queue until callbacklistNext pops
// it. A size of 1 right after the push therefore means nothing else was showing, so the new entry
// may start at once; behind another entry it waits its turn.
void CustomsScene::addCallbackList(QueueEntry entry, bool runIfIdle) {
    queue_.push_back(std::move(entry));
    if (runIfIdle && queue_.size() == 1) {
        auto run = queue_.front().run;  // a copy: the entry may go while it runs
        run();
    }
}

std::vector<std::string> CustomsScene::getQueueNames() const {
    std::vector<std::string> names;
    for (const auto& e : queue_) names.push_back(e.name);
    return names;
}

// Signals that the front entry has finished. The next one starts 0.1 s later from an action on the
// scene, outside the close callback or banner sequence that called this.
void CustomsScene::MSG_CallbackList(engine::Ref*) {
    runAction(engine::Sequence::create(
        {engine::Delay::create(kQueueStep), engine::Call::create([this] { callbacklistNext(kQueueStep); })}));
}

// Drops the finished entry first, then runs the new front. One call must match one finished entry:
// a second call would pop an entry whose popup is still on screen.
void CustomsScene::callbacklistNext(float) {
    if (!queue_.empty()) queue_.pop_front();
    if (queue_.empty()) return;
    auto run = queue_.front().run;
    run();
}

// Shows a dialog made by a queue entry and moves the queue on when it closes. A null dialog counts
// as already finished; without that the entries behind it would wait for a close that cannot come.
void CustomsScene::addQueuedDialog(Node* dialog, int z) {
    if (!dialog) {
        MSG_CallbackList(nullptr);
        return;
    }
    if (auto* popup = dynamic_cast<ZQShowLayer*>(dialog)) {
        // Runs from the dialog's destructor, maybe while the lobby goes.
        std::weak_ptr<bool> alive = alive_;
        // The callback may outlive the scene, so it tests the shared flag before it touches this.
        // An expired pointer or a false flag ends it there.
        popup->setCloseCallback([this, alive](engine::Ref*) {
            if (auto a = alive.lock(); a && *a) MSG_CallbackList(nullptr);
        });
    }
    addChild(dialog, z);
}

void CustomsScene::sendPoll() {
    if (pollsStopped_) return;
    ++pollRequests_;
    ZQMData* data = ZQMData::getInstance();
    FormBody body;
    body.add("userCode", data->userCode).add("md5", data->md5key());
    ZQNetWorking::link_post(this, kPollPage, body.str(), kPollTag,
                            [this](engine::HttpClient* c, engine::HttpResponse* r) { onReloadHttpRequestCompleted(c, r); });
}

// Counts transport failures apart from replies. A reply that arrives but does not parse still
// counts in pollReplies_, and then changes nothing.
void CustomsScene::onReloadHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    if (!response->isSucceed()) {
        ++pollFailures_;
        ZQNetWorking::reportFailure(response, "CustomsSceneReload");
        return;
    }
    ++pollReplies_;
    rapidjson::Document doc;
    if (!ReplyRead::parse(doc, response->getResponseData())) return;
    // The unread count from the last applied poll goes in here, and applyPoll stores the one that
    // comes back for the next round.
    LobbyRules::PollReply reply = LobbyRules::readPollReply(doc, unreadMail_);
    if (reply.outcome == LobbyRules::PollReply::TakenOver) showTakenOver(reply.msg);
    else if (reply.outcome == LobbyRules::PollReply::Applied) applyPoll(reply);
}

void CustomsScene::showTakenOver(const std::string& msg) {
    // The tick goes on when the rooms tab opens again; the flag keeps the poll home.
    pollsStopped_ = true;
    // Polling is stopped before the dialog is created, so it stays stopped even if the dialog
    // cannot be made.
    unschedule(kTickKey);
    csDialog* dialog = csDialog::create(DialogTips);
    if (!dialog) return;
    dialog->setText(msg);
    dialog->setOkCallBack([](engine::Ref*) {
        // The stored password is emptied before the switch, so it is already gone when the logo
        // screen comes up.
        ZQMData::getInstance()->setPWD("");
        if (GameScene* root = GameScene::getInstance()) root->switchToLogo();
    });
    addChild(dialog, kTakenOverZ);
}

// Carries out the effects in list order. The meaning of e.number depends on the kind: a countdown
// for the wheel, a map key for a room jackpot, where a later value replaces the earlier one.
void CustomsScene::applyPoll(const LobbyRules::PollReply& reply) {
    using E = LobbyRules::PollEffect;
    unreadMail_ = reply.unreadMail;
    for (const E& e : reply.effects) {
        switch (e.kind) {
        case E::WheelCountdown: wheelCountdown_ = e.number; break;
        case E::ScratchJackpot: ZQMData::getInstance()->scratchJackpot = e.text; break;
        case E::FriendRequests: Newfeiends(e.text); break;
        case E::ShowMailBadge: mailremind(true); break;
        case E::Invite: queueInvitation(e.invitation); break;
        case E::SignInRows: signInRows_ = e.rows; break;
        case E::RoomJackpot: jackpots_[e.number] = e.jackpot; break;
        case E::TaskBanner:
            AppStatistics::send(kTaskEvent, std::to_string(e.task.type).c_str());
            queueTaskBanner(e.task);
            break;
        case E::TaskReward:
            // Money changes as soon as the reply is applied, while the banner may still wait
            // behind other entries in the queue.
            if (e.task.totalMoney != 0) ZQMData::getInstance()->updateMoney(e.task.totalMoney);
            queueTaskBanner(e.task);
            break;
        }
    }
}

// The queue entry holds its own copy of the arguments and creates the dialog when its turn comes,
// since the reply may be gone by then.
void CustomsScene::queueInvitation(const LobbyRules::Invitation& invitation) {
    LobbyScreens::Args args;
    args.name = invitation.name;
    args.text = invitation.userCode;
    args.head = invitation.head;
    addCallbackList({"invitation", [this, args] { addQueuedDialog(LobbyScreens::create(Screen::InvitFriends_dialog, args),
                                                                  kInvitationZ); }},
                    true);
}

void CustomsScene::queueTaskBanner(const LobbyRules::TaskNews& task) {
    addCallbackList({task.reward ? "task reward" : "task",
                     [this, task] {
                         auto onTap = [this](engine::Ref*) { showDailyTask(); };
                         Node* banner = task.reward
                                            ? DailyTaskTips::createReward(task.rewardChips, task.rewardPropType,
                                                                          task.gear, onTap)
                                            : DailyTaskTips::create(task.taskname, task.type, task.gearNum, task.ask,
                                                                    0, task.gear, task.number, true, onTap);
                         slideBanner(banner);
                     }},
                    true);
}

// Slides the banner in from x = -720 for 1 s, holds it for 7 s, then signals the queue and
// detaches it. With the 0.1 s queue step, the next entry starts about 8.1 s after this one.
void CustomsScene::slideBanner(Node* banner) {
    if (!banner) {
        MSG_CallbackList(nullptr);
        return;
    }
    banner->setPosition(-720, 0);
    addChild(banner, kBannerZ);
    banner->runAction(engine::Sequence::create({engine::Move::to(kBannerSlide, {0, 0}),
                                                engine::Delay::create(kBannerStay),
                                                engine::Call::create([this] { MSG_CallbackList(nullptr); }),
                                                engine::Detach::create()}));
}
