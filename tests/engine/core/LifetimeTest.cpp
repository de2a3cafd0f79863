// The lifetime rules screens rely on: a node may remove itself, its parent or the
// whole screen from inside its own callback and is destroyed right after it.
#include <gtest/gtest.h>

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputSimulator.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Records its own destruction, and whether anything touched it afterwards.
class Probe : public Node {
public:
    // The probe is autoreleased, so the caller must add it to a parent or retain it before the
    // pool drains. The flag is written from the destructor and must outlive the probe; null means
    // nobody is watching. The 100x100 size makes (50, 50) its centre for taps.
    static Probe* make(bool* destroyed) {
        auto* p = createAutoreleased<Probe>();
        p->destroyed_ = destroyed;
        p->setContentSize({100, 100});
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }
    // Run by the next visit of this node (a visit-time update such as a layout pass).
    std::function<void()> onNextVisit;
    std::vector<std::string>* visits = nullptr;

protected:
    void onVisit() override {
        // The name is recorded before the callback runs, so a node that edits the tree during its
        // visit is already in the list.
        if (visits) visits->push_back(getName());
        // Moving the function into a local keeps it alive in this stack frame even when the
        // callback gets its own node removed.
        if (auto f = std::move(onNextVisit)) f();
    }

private:
    bool* destroyed_ = nullptr;
};

// Runs a callback on its first step, then finishes.
class CallOnce : public ActionInstant {
public:
    explicit CallOnce(std::function<void()> f) : f_(std::move(f)) {}
    // Hands back an autoreleased action: the caller owns no reference and passes it straight to
    // runAction.
    static CallOnce* make(std::function<void()> f) {
        auto* a = new CallOnce(std::move(f));
        a->autorelease();
        return a;
    }
    CallOnce* clone() const override { return make(f_); }
    void update(float) override { f_(); }

private:
    std::function<void()> f_;
};

// Builds scene > screen > node, with `destroyed` reporting the end of `node`. The three pointers
// hold no references, so after a test has caused a removal it must not use the matching pointer
// unless it retained the object first.
class LifetimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        screen = Node::create();
        screen->setContentSize({720, 1280});
        scene->addChild(screen);
        node = Probe::make(&destroyed);
        screen->addChild(node);
    }
    Scene* scene = nullptr;
    Node* screen = nullptr;
    Probe* node = nullptr;
    bool destroyed = false;
};

enum class Victim { Self, Parent, Screen };
enum class Trigger { Touch, Schedule, Action, MainThreadWork, Visit };

struct Case {
    Victim victim;
    Trigger trigger;
};

// Pairs what gets removed with the kind of callback that removes it. The same `remove` body runs
// for each pair, so a failure points at the trigger's own handling of the node and not at the
// test's logic.
class RemoveInsideCallback : public LifetimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RemoveInsideCallback, DestroyedRightAfterTheCallbackReturns) {
    Case c = GetParam();
    // The probe sits in a holder so that removing "the parent" is distinct from the screen.
    node->retain();
    // Taking the probe off the screen drops the screen's reference; the retain above carries it
    // across to the holder.
    node->removeFromParent();
    Node* holder = Node::create();
    screen->addChild(holder);
    holder->addChild(node);
    // From here the tree alone keeps the probe alive, so removing a victim can really destroy it.
    node->release();

    bool ranToEnd = false;
    bool aliveDuringCallback = false;
    auto remove = [&, c] {
        Node* victim = c.victim == Victim::Self ? static_cast<Node*>(node)
                       : c.victim == Victim::Parent ? holder
                                                    : screen;
        victim->removeFromParent();
        // Read straight after the removal: a trigger that failed to hold the node during its
        // callback would already have set `destroyed`.
        aliveDuringCallback = !destroyed;
        node->setPosition(1, 1);  // still usable inside its own callback
        ranToEnd = true;
    };
    switch (c.trigger) {
    case Trigger::Touch: {
        auto* l = TouchListener::create();
        // Claiming the touch is what makes the dispatcher deliver the ended phase, where the
        // removal happens.
        l->onTouchBegan = [&](Touch*) { return true; };
        l->onTouchEnded = [&](Touch*) { remove(); };
        Director::getInstance()->getEventDispatcher()->addListenerWithSceneGraphPriority(l, node);
        // Converting the probe's own centre to world space keeps the tap on target wherever its
        // parents are placed.
        InputSimulator::tapAt(node->convertToWorldSpace({50, 50}));
        break;
    }
    case Trigger::Schedule:
        node->scheduleOnce([&](float) { remove(); }, 0.1f, "kill");
        advance(0.1);
        break;
    case Trigger::Action:
        node->runAction(CallOnce::make(remove));
        runFrames(1);
        break;
    case Trigger::MainThreadWork: {
        // Both this local and the copy captured by the posted function hold the probe. It can die
        // only after the queue has dropped the function and this block has been left.
        RefPtr<Node> keep(node);  // what a delivering dispatcher does
        MainThreadQueue::instance().post([&, keep] { remove(); });
        runFrames(1);
        break;
    }
    case Trigger::Visit:
        node->onNextVisit = remove;
        runFrames(1);
        break;
    }
    // One further frame lets references that were held for the callback's sake go before
    // `destroyed` is checked.
    runFrames(1);
    EXPECT_TRUE(ranToEnd);
    EXPECT_TRUE(aliveDuringCallback);
    EXPECT_TRUE(destroyed);
    // Nothing refers to it any more: more frames and input touch nothing freed (ASan).
    InputSimulator::tapAt({50, 50});
    runFrames(3);
}

// Touch, Schedule, Action and Visit each run with all three victims, and MainThreadWork with Self,
// which makes 13 cases.
INSTANTIATE_TEST_SUITE_P(AllTriggers, RemoveInsideCallback,
                         ::testing::Values(Case{Victim::Self, Trigger::Touch}, Case{Victim::Parent, Trigger::Touch},
                                           Case{Victim::Screen, Trigger::Touch}, Case{Victim::Self, Trigger::Schedule},
                                           Case{Victim::Parent, Trigger::Schedule},
                                           Case{Victim::Screen, Trigger::Schedule}, Case{Victim::Self, Trigger::Action},
                                           Case{Victim::Parent, Trigger::Action}, Case{Victim::Screen, Trigger::Action},
                                           Case{Victim::Self, Trigger::MainThreadWork},
                                           Case{Victim::Self, Trigger::Visit}, Case{Victim::Parent, Trigger::Visit},
                                           Case{Victim::Screen, Trigger::Visit}));

// The visit walks each child list in place; edits made from inside it take
// effect as if the walk had held a copy of the list taken when it started.
TEST_F(LifetimeTest, EditsFromInsideAVisitLeaveThatVisitOnTheListItStartedWith) {
    std::vector<std::string> visits;
    bool destroyedA = false, destroyedC = false;
    Probe* p[4];
    const char* names[] = {"a", "b", "c", "d"};
    // Just a and c are removed during the visit, so only they carry a flag; the null entries are
    // skipped in the destructor.
    bool* flags[] = {&destroyedA, nullptr, &destroyedC, nullptr};
    // Leaves a, b, c and d as the screen's only children.
    node->removeFromParent();
    for (int i = 0; i < 4; ++i) {
        p[i] = Probe::make(flags[i]);
        p[i]->setName(names[i]);
        p[i]->visits = &visits;
        screen->addChild(p[i]);
    }
    // Nothing owns e until b's callback adds it to the screen, so that visit has to come in the
    // very next frame, before the pool lets e go.
    Probe* e = Probe::make(nullptr);
    e->setName("e");
    e->visits = &visits;
    p[1]->onNextVisit = [&] {
        p[0]->removeFromParent();  // visited already
        p[2]->removeFromParent();  // not reached yet: skipped
        screen->addChild(e);       // waits for the next frame
        p[3]->setLocalZOrder(-1);  // moved first: still visited once, in the old order
        EXPECT_FALSE(destroyedA) << "kept until the walk ends";
    };
    runFrames(1);
    // a was visited before the edits, b logged itself and then made them, c was gone by its turn,
    // and d kept its old place in spite of its new z order.
    EXPECT_EQ(visits, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_TRUE(destroyedA);
    EXPECT_TRUE(destroyedC);
    visits.clear();
    runFrames(1);
    // The edits now show: d has z -1 and leads, while b and e share z 0 and keep their order of
    // arrival.
    EXPECT_EQ(visits, (std::vector<std::string>{"d", "b", "e"}));
}

TEST_F(LifetimeTest, SchedulesMadeOffStageWaitUntilTheNodeEnters) {
    int calls = 0;
    Node* loose = Node::create();
    // Five frames pass before the node gets a parent, and without this reference the pool would
    // destroy it in the first.
    loose->retain();
    loose->schedule([&](float) { ++calls; }, 0.0f, "tick");
    runFrames(5);
    EXPECT_EQ(calls, 0);
    screen->addChild(loose);
    runFrames(3);
    // Three frames on stage give three calls; the five frames spent off stage are not made up.
    EXPECT_EQ(calls, 3);
    loose->release();
}

TEST_F(LifetimeTest, ManualEnterOutsideAnySceneRunsSchedules) {
    int calls = 0;
    Node* loose = Node::create();
    loose->retain();
    // Entering by hand, with no parent, is enough to let the node's schedules run: 3.0 s at a 1.0
    // s interval gives three calls. The onExit below pairs with it before the last reference goes.
    loose->onEnter();
    loose->schedule([&](float) { ++calls; }, 1.0f, "sweep");
    advance(3.0);
    EXPECT_EQ(calls, 3);
    loose->onExit();
    loose->release();
}

TEST_F(LifetimeTest, RemovalWithoutCleanupPausesAndKeepsWorkWithCleanupEndsIt) {
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0.0f, "tick");
    // No frame runs between this and the removal, so even an instant action is still pending when
    // the count is taken.
    node->runAction(CallOnce::make([] {}));
    node->retain();
    node->removeFromParentAndCleanup(false);
    runFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    screen->addChild(node);
    // The schedule resumes by itself after the node is added again, with nothing registered a
    // second time.
    runFrames(2);
    EXPECT_EQ(ticks, 2);

    node->removeFromParent();  // with cleanup
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Returning to the stage must not revive what cleanup ended, so `ticks` stays at 2.
    screen->addChild(node);
    runFrames(2);
    EXPECT_EQ(ticks, 2);
    node->release();
}

TEST_F(LifetimeTest, EnterTransitionReachesEveryDescendantOfAnAddedSubtree) {
    struct Counting : Node {
        int* count = nullptr;
        void onEnterTransitionDidFinish() override {
            Node::onEnterTransitionDidFinish();
            ++*count;
        }
    };
    int count = 0;
    auto make = [&] {
        auto* n = createAutoreleased<Counting>();
        // onEnterTransitionDidFinish writes through this pointer unchecked, so it must be set
        // before the node goes on stage.
        n->count = &count;
        return n;
    };
    Node* top = make();
    Node* mid = make();
    mid->addChild(make());
    top->addChild(mid);
    EXPECT_EQ(count, 0);
    screen->addChild(top);
    // Checked with no frame in between: addChild itself delivers the call, once each to top, mid
    // and the leaf.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(mid->getChildren()[0]->isRunning());
}

TEST_F(LifetimeTest, DestructorBodyRunsBeforeTheChildrenAreReleased) {
    struct Flagging : Node {
        bool* sawChild = nullptr;
        // C++ runs a derived destructor's body before its base's, so the children that Node holds
        // are still attached and still point back here.
        ~Flagging() override { *sawChild = getChildrenCount() == 1 && getChildren()[0]->getParent() == this; }
    };
    bool sawChild = false;
    bool childDestroyed = false;
    auto* parent = createAutoreleased<Flagging>();
    parent->sawChild = &sawChild;
    parent->addChild(Probe::make(&childDestroyed));
    runFrames(1);  // nobody retained the parent: the pool lets it go
    EXPECT_TRUE(sawChild);
    EXPECT_TRUE(childDestroyed);
}

TEST_F(LifetimeTest, ChildOrderIsZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    ASSERT_EQ(parent->getChildrenCount(), 3u);
    EXPECT_EQ(parent->getChildren()[0], b);
    EXPECT_EQ(parent->getChildren()[1], a);
    EXPECT_EQ(parent->getChildren()[2], c);
    std::vector<Node*> order;
    parent->collectInDrawOrder(order);
    // The parent draws between its children of negative and positive z. With b at -1 and a and c
    // at 1 that gives b, parent, a, c, and the tie between a and c goes to the one added first.
    EXPECT_EQ(order, (std::vector<Node*>{b, parent, a, c}));
}

} // namespace
