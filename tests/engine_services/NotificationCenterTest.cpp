/*
 * Checks who is called by a post, in what order, and what the center does to reference counts.
 * Listeners made by the fixture append their names to one shared calls list, so a test compares a
 * whole sequence at once. A listener's action runs inside its callback, which lets a test change
 * the registrations while a post is under way.
 */
#include "engine/services/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

class Listener : public Ref {
public:
    explicit Listener(std::string name, std::vector<std::string>* calls)
        : m_name(std::move(name)), m_calls(calls) {}

    void onNote(Ref* object) {
        m_calls->push_back(m_name);
        lastObject = object;
        // Runs after the name is recorded, so a listener that removes itself here still appears in
        // calls.
        if (action) {
            action();
        }
    }

    std::function<void()> action;
    Ref* lastObject = nullptr;

private:
    std::string m_name;
    std::vector<std::string>* m_calls;
};

class Payload : public Ref {
public:
    Payload() = default;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    Listener* make(const char* name) {
        listeners.emplace_back(new Listener(name, &calls));
        return listeners.back().get();
    }
    void SetUp() override { center = new NotificationCenter(); }
    void TearDown() override {
        // The center goes first: it does not retain its observers, so releasing them earlier would
        // leave it with pointers to ended objects.
        center->release();
        for (auto& l : listeners) {
            l->release();
        }
    }

    // Does nothing because the listeners are reference counted: TearDown gives up the one
    // reference from new through release(), and a deleting pointer would compete with that.
    struct Releaser {
        void operator()(Listener*) const {}
    };
    NotificationCenter* center = nullptr;
    std::vector<std::unique_ptr<Listener, Releaser>> listeners;
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, PostCallsMatchingObserversInRegistrationOrder) {
    Listener* a = make("a");
    Listener* b = make("b");
    Listener* c = make("c");
    center->addObserver(b, &Listener::onNote, "image");
    center->addObserver(a, &Listener::onNote, "image");
    center->addObserver(c, &Listener::onNote, "other");
    center->addObserver(b, &Listener::onNote, "image");  // no duplicate
    Payload* p = new Payload();
    center->postNotification("image", p);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(a->lastObject, p);
    // Back to the creator's single reference, so the post kept none of its own.
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
}

TEST_F(NotificationCenterTest, SenderLimitsWhichPostsReachTheObserver) {
    Listener* a = make("a");
    Listener* any = make("any");
    Payload* mine = new Payload();
    Payload* other = new Payload();
    // With a sender given, only posts carrying that object arrive. The post with other therefore
    // reaches "any" alone, and the one with mine reaches "a" and then "any".
    center->addObserver(a, &Listener::onNote, "n", mine);
    center->addObserver(any, &Listener::onNote, "n");
    center->postNotification("n", other);
    center->postNotification("n", mine);
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "a", "any"}));
    mine->release();
    other->release();
}

TEST_F(NotificationCenterTest, RemovalByNameAndByTarget) {
    Listener* a = make("a");
    center->addObserver(a, &Listener::onNote, "x");
    center->addObserver(a, &Listener::onNote, "y");
    center->addObserver(a, &Listener::onNote, "z");
    center->removeObserver(a, "x");
    center->postNotification("x");
    center->postNotification("y");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // The return value is the number of registrations removed: "x" is already gone, so "y" and "z"
    // make 2.
    EXPECT_EQ(center->removeAllObservers(a), 2);
    center->postNotification("y");
    center->postNotification("z");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ChangesDuringAPostAreSafe) {
    Listener* self = make("self");
    Listener* killer = make("killer");
    Listener* victim = make("victim");
    Listener* late = make("late");
    // A one-shot observer removing itself, one removing a later observer, and
    // one registering a new observer for the same name.
    self->action = [&] { center->removeObserver(self, "done"); };
    killer->action = [&] {
        center->removeObserver(victim, "done");
        center->addObserver(late, &Listener::onNote, "done");
    };
    center->addObserver(self, &Listener::onNote, "done");
    center->addObserver(killer, &Listener::onNote, "done");
    center->addObserver(victim, &Listener::onNote, "done");
    center->postNotification("done");
    // The removed victim is skipped although its turn was still to come, and late, added during
    // this post, has to wait for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "killer"}));
    calls.clear();
    // Otherwise the second post would run the removal and registration again.
    killer->action = nullptr;
    center->postNotification("done");
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "late"}));
}

TEST_F(NotificationCenterTest, ObserverIsHeldDuringItsOwnCallOnly) {
    // Created without make(), because this test releases the listener itself and TearDown would do
    // so a second time.
    Listener* a = new Listener("a", &calls);
    unsigned countInCall = 0;
    a->action = [&] { countInCall = a->getReferenceCount(); };
    center->addObserver(a, &Listener::onNote, "n");
    EXPECT_EQ(a->getReferenceCount(), 1u);  // not retained by registration
    center->postNotification("n");
    EXPECT_EQ(countInCall, 2u);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    // Must come before the release, since the center would otherwise keep a pointer to an object
    // it does not hold.
    center->removeAllObservers(a);
    a->release();
}

TEST(NotificationCenterSharedTest, SharedInstanceIsOneObject) {
    EXPECT_EQ(&NotificationCenter::shared(), &NotificationCenter::shared());
    EXPECT_STRNE(kNotificationComeToForeground, "");
}

}  // namespace
}  // namespace eng
