#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "engine/services/BoxedString.h"
#include "engine/services/NotificationCenter.h"
#include "tests/support/EngineTest.h"

using engine::NotificationCenter;
using engine::Ref;
using engine::RefPtr;

namespace {

// A target that records what happens to it; its destructor runs `onDestroy`
// (to unregister or post, as screens do) and then clears the flag it was given.
class Probe : public Ref {
public:
    explicit Probe(bool* alive = nullptr) : alive_(alive) {
        if (alive_) *alive_ = true;
    }
    ~Probe() override {
        if (onDestroy) onDestroy(this);
        if (alive_) *alive_ = false;
    }
    std::function<void(Probe*)> onDestroy;
    int calls = 0;

private:
    bool* alive_;
};

class NotificationCenterTest : public EngineTest {
protected:
    NotificationCenter& nc = NotificationCenter::instance();
    std::vector<std::string> seen;

    // Registers `p` for `name`, logging "<tag>" on each call.
    void observe(Probe* p, const std::string& name, const std::string& tag, Ref* filter = nullptr) {
        nc.addObserver(
            p, name, [this, p, tag](Ref*) {
                ++p->calls;
                seen.push_back(tag);
            },
            filter);
    }
};

TEST_F(NotificationCenterTest, ObserverRemovedByAnEarlierObserverIsNotCalledInThatPost) {
    RefPtr<Probe> a(new Probe), b(new Probe), c(new Probe);
    a->release(), b->release(), c->release();
    nc.addObserver(a.get(), "N_X", [&](Ref*) {
        seen.push_back("a");
        nc.removeObserver(b.get(), "N_X");
    });
    observe(b.get(), "N_X", "b");
    observe(c.get(), "N_X", "c");

    nc.post("N_X");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(nc.hasObserver(b.get(), "N_X"));
    seen.clear();
    nc.post("N_X");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost) {
    RefPtr<Probe> a(new Probe), late(new Probe);
    a->release(), late->release();
    nc.addObserver(a.get(), "N_X", [&](Ref*) {
        seen.push_back("a");
        observe(late.get(), "N_X", "late"); // a duplicate from the second post on: ignored
    });

    nc.post("N_X");
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
    nc.post("N_X");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "late"}));
    EXPECT_EQ(nc.observerCount("N_X"), 2u);
}

// The target drops its own observer and its last outside reference inside the
// callback: it must live until the callback returns, then die, and the post must
// carry on with the next observer without touching it (ASan checks the latter).
TEST_F(NotificationCenterTest, TargetDestroyingItselfInItsCallbackDiesRightAfterIt) {
    bool alive = false;
    auto* self = new Probe(&alive);
    self->onDestroy = [this](Probe* p) { nc.removeAllObservers(p); };
    RefPtr<Probe> next(new Probe);
    next->release();

    bool aliveAtEndOfCallback = false;
    bool deadWhenNextRuns = false;
    nc.addObserver(self, "N_CLOSE", [&](Ref*) {
        self->release(); // the last reference besides the centre's own
        aliveAtEndOfCallback = alive;
    });
    nc.addObserver(next.get(), "N_CLOSE", [&](Ref*) { deadWhenNextRuns = !alive; });

    nc.post("N_CLOSE");
    EXPECT_TRUE(aliveAtEndOfCallback);
    EXPECT_TRUE(deadWhenNextRuns);
    EXPECT_FALSE(alive);
    EXPECT_EQ(nc.observerCount("N_CLOSE"), 1u);
    nc.post("N_CLOSE"); // the dead target's entry is gone
}

TEST_F(NotificationCenterTest, RemovingItselfInItsCallbackStopsFurtherCalls) {
    RefPtr<Probe> p(new Probe);
    p->release();
    int calls = 0;
    nc.addObserver(p.get(), "N_ONCE", [&](Ref*) {
        ++calls;
        nc.removeObserver(p.get(), "N_ONCE");
        nc.post("N_ONCE"); // re-entrant: must not reach the removed observer
    });
    nc.post("N_ONCE");
    nc.post("N_ONCE");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->getReferenceCount(), 1u); // the centre kept no reference
}

// Removing an observer destroys its callback, which here holds the last
// reference to an object whose destructor posts; the post runs while the
// centre is in the middle of removing and must reach only live observers.
TEST_F(NotificationCenterTest, DestructorPostingWhileObserversAreRemovedFindsNoDeadObserver) {
    RefPtr<Probe> holder(new Probe), listener(new Probe);
    holder->release(), listener->release();

    bool payloadAlive = false;
    auto* payload = new Probe(&payloadAlive);
    payload->onDestroy = [this](Probe* p) {
        nc.post("N_GONE");
        nc.removeAllObservers(p);
    };
    // The payload observes too, and is mid-destruction when N_GONE goes out.
    observe(payload, "N_GONE", "payload");
    observe(listener.get(), "N_GONE", "listener");
    RefPtr<Probe> captured(payload);
    payload->release();
    nc.addObserver(holder.get(), "N_A", [captured](Ref*) {});
    captured.reset();
    ASSERT_TRUE(payloadAlive);

    nc.removeAllObservers(holder.get());
    EXPECT_FALSE(payloadAlive);
    EXPECT_EQ(seen, (std::vector<std::string>{"listener"}));
}

// Same rule from inside a post: an observer's callback destroys an object
// whose destructor posts before it unregisters itself.
TEST_F(NotificationCenterTest, DestructorPostingBeforeUnregisteringIsNotCalledItself) {
    RefPtr<Probe> trigger(new Probe), listener(new Probe);
    trigger->release(), listener->release();
    bool alive = false;
    auto* popup = new Probe(&alive);
    popup->onDestroy = [this](Probe* p) {
        nc.post("N_FINISHED");
        nc.removeAllObservers(p);
    };
    observe(popup, "N_FINISHED", "popup");
    observe(listener.get(), "N_FINISHED", "listener");
    nc.addObserver(trigger.get(), "N_CLOSE", [&](Ref*) { popup->release(); });

    nc.post("N_CLOSE");
    EXPECT_FALSE(alive);
    EXPECT_EQ(seen, (std::vector<std::string>{"listener"}));
    EXPECT_EQ(nc.observerCount("N_FINISHED"), 1u);
}

TEST_F(NotificationCenterTest, ObjectFilterMatchesOnlyItsObject) {
    RefPtr<Probe> any(new Probe), onlyX(new Probe);
    any->release(), onlyX->release();
    auto* x = engine::BoxedInt::create(1);
    auto* y = engine::BoxedInt::create(2);
    observe(any.get(), "N_F", "any");
    observe(onlyX.get(), "N_F", "onlyX", x);

    struct Case {
        Ref* object;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{x, {"any", "onlyX"}}, Case{y, {"any"}}, Case{nullptr, {"any"}}}) {
        seen.clear();
        nc.post("N_F", c.object);
        EXPECT_EQ(seen, c.expected) << "object " << c.object;
    }
}

TEST_F(NotificationCenterTest, SecondIdenticalRegistrationIsIgnored) {
    RefPtr<Probe> p(new Probe), other(new Probe);
    p->release(), other->release();
    auto* x = engine::BoxedInt::create(1);
    EXPECT_TRUE(nc.addObserver(p.get(), "N_D", [&](Ref*) { seen.push_back("first"); }));
    EXPECT_FALSE(nc.addObserver(p.get(), "N_D", [&](Ref*) { seen.push_back("second"); }));
    // Another filter, name or target is a different registration.
    EXPECT_TRUE(nc.addObserver(p.get(), "N_D", [&](Ref*) { seen.push_back("filtered"); }, x));
    EXPECT_TRUE(nc.addObserver(p.get(), "N_E", [&](Ref*) { seen.push_back("e"); }));
    EXPECT_TRUE(nc.addObserver(other.get(), "N_D", [&](Ref*) { seen.push_back("other"); }));

    nc.post("N_D", x);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "filtered", "other"}));

    // Remove by target and name takes every filter of that name, nothing else.
    nc.removeObserver(p.get(), "N_D");
    seen.clear();
    nc.post("N_D", x);
    nc.post("N_E");
    EXPECT_EQ(seen, (std::vector<std::string>{"other", "e"}));

    nc.removeAllObservers(p.get());
    EXPECT_FALSE(nc.hasObserver(p.get(), "N_E"));
    EXPECT_TRUE(nc.hasObserver(other.get(), "N_D"));
    // Once removed, the same registration is accepted again.
    EXPECT_TRUE(nc.addObserver(p.get(), "N_D", [](Ref*) {}));
}

// An observer may drop the last reference to the posted object; later
// observers of the same post still read it.
TEST_F(NotificationCenterTest, PostedObjectLivesThroughThePostAndReachesObservers) {
    RefPtr<Probe> a(new Probe), b(new Probe);
    a->release(), b->release();
    auto* text = new engine::BoxedString();
    text->init("self,all,7,0");
    std::string got;
    nc.addObserver(a.get(), "N_GIVETOUSER", [&](Ref*) { text->release(); });
    nc.addObserver(b.get(), "N_GIVETOUSER", [&](Ref* o) { got = static_cast<engine::BoxedString*>(o)->getValue(); });
    nc.post("N_GIVETOUSER", text);
    EXPECT_EQ(got, "self,all,7,0");

    bool flag = true;
    int number = 0;
    nc.addObserver(a.get(), "N_ONBACK", [&](Ref* o) { flag = static_cast<engine::BoxedBool*>(o)->getValue(); });
    nc.addObserver(a.get(), "N_SETFREE", [&](Ref* o) { number = static_cast<engine::BoxedInt*>(o)->getValue(); });
    nc.post("N_ONBACK", engine::BoxedBool::create(false));
    nc.post("N_SETFREE", engine::BoxedInt::create(-12));
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, -12);
    runFrames(1); // drains the boxed objects
}

TEST_F(NotificationCenterTest, NestedPostsRunSynchronouslyInOrder) {
    RefPtr<Probe> a(new Probe), b(new Probe);
    a->release(), b->release();
    nc.addObserver(a.get(), "N_OUTER", [&](Ref*) {
        seen.push_back("outer-a");
        nc.post("N_INNER");
        seen.push_back("outer-a-end");
    });
    observe(b.get(), "N_OUTER", "outer-b");
    observe(b.get(), "N_INNER", "inner-b");
    nc.post("N_OUTER");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer-a", "inner-b", "outer-a-end", "outer-b"}));
}

} // namespace
