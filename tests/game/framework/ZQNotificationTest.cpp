/*
 * Checks that ZQNotification calls its handlers before post returns. A registration belongs to an
 * observer and a name, can be narrowed to one object, and can be removed even while a post is
 * running. Handlers are member functions or lambdas that write to locals of the test.
 */
#include <string>
#include <vector>

#include "engine/services/BoxedBool.h"
#include "engine/services/BoxedInt.h"
#include "game/framework/ZQNotification.h"
#include "tests/support/EngineTest.h"

namespace {

struct Observer : engine::Ref {
    // Borrowed from the test and dereferenced by onNote, so it has to be set before the first
    // post.
    std::vector<std::string>* log = nullptr;
    std::string name;
    void onNote(engine::Ref* object) { log->push_back(name + (object ? ":obj" : ":none")); }
};

class ZQNotificationTest : public EngineTest {};

TEST_F(ZQNotificationTest, DeliversBeforePostReturnsThroughMemberHandlers) {
    std::vector<std::string> seen;
    engine::RefPtr<Observer> a(new Observer);
    a->release();
    a->log = &seen;
    a->name = "a";
    ZQNotification::add(a.get(), &Observer::onNote, "N_TEST");
    ZQNotification::post("N_TEST");
    ASSERT_EQ(seen, std::vector<std::string>{"a:none"});
    ZQNotification::post("N_TEST", engine::BoxedBool::create(true));
    EXPECT_EQ(seen.back(), "a:obj");
    ZQNotification::post("N_OTHER");
    EXPECT_EQ(seen.size(), 2u);

    ZQNotification::remove(a.get(), "N_TEST");
    ZQNotification::post("N_TEST");
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ZQNotificationTest, ObserverRemovedByAnEarlierOneDuringThePostIsNotCalled) {
    std::vector<std::string> seen;
    engine::RefPtr<Observer> first(new Observer), second(new Observer);
    first->release();
    second->release();
    Observer* secondRaw = second.get();
    // This handler is registered first and so runs first, removing the second before its turn. The
    // post must therefore notice removals as it goes and not work through a list fixed at the
    // start.
    ZQNotification::add(first.get(), [&](engine::Ref*) {
        seen.push_back("first");
        ZQNotification::removeAll(secondRaw);
    }, "N_TEST");
    ZQNotification::add(second.get(), [&](engine::Ref*) { seen.push_back("second"); }, "N_TEST");
    ZQNotification::post("N_TEST");
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
}

TEST_F(ZQNotificationTest, ObjectFilterMatchesOnlyItsObject) {
    int hits = 0;
    engine::RefPtr<Observer> target(new Observer);
    target->release();
    // Both boxes hold 1, so the filter has to compare the object's identity and not its value.
    engine::RefPtr<engine::BoxedInt> mine(engine::BoxedInt::create(1));
    engine::RefPtr<engine::BoxedInt> other(engine::BoxedInt::create(1));
    ZQNotification::add(target.get(), [&](engine::Ref* o) {
        EXPECT_EQ(o, mine.get());
        ++hits;
    }, "N_TEST", mine.get());
    ZQNotification::post("N_TEST", other.get());
    // A post without an object does not reach a filtered handler either.
    ZQNotification::post("N_TEST");
    EXPECT_EQ(hits, 0);
    ZQNotification::post("N_TEST", mine.get());
    EXPECT_EQ(hits, 1);
}

} // namespace
