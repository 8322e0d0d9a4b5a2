/*
 * Checks how an event keeps and calls its subscribers: order, duplicates, removal, edits and
 * nested raises in the middle of a raise, dead subscribers, exceptions, copying and heap use. Most
 * tests share a fixture whose gunners and free functions append short names to one log, so the
 * outcome of a raise is a string such as "a f l". Strings like "+a -b" build the subscriber list,
 * and one-shot hooks on the gunners act while a raise is running. The allocation test instead
 * counts calls to the replaced global operator new, in thread-local state that a probe resets and
 * arms around the code it measures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/events/event.h"
#include "tests/support/sanitizers.h"

// Heap allocations made on this thread while a probe is armed. The replacements are weak so that another
// test file replacing operator new does not break the link; the probe then notices that it counts nothing.
namespace {
// Per thread, so an allocation on another thread neither counts nor races with the probe.
thread_local bool countingAllocations = false;
thread_local std::size_t allocationsCounted = 0;

// Backs both forms of operator new below; alignment 0 stands for the plain form and selects
// malloc.
void* CountedAllocate(std::size_t size, std::size_t alignment) {
    if (countingAllocations) ++allocationsCounted;
    // operator new must give a non-null pointer even for zero bytes, while malloc(0) may return
    // null, which would be taken below for running out of memory.
    if (size == 0) size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become 35 / 16 * 16 = 32.
    void* p = alignment == 0 ? std::malloc(size)
                             : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

// The library's default array and nothrow forms call these two, so they are counted without
// replacements of their own.
__attribute__((weak)) void* operator new(std::size_t size) { return CountedAllocate(size, 0); }
__attribute__((weak)) void* operator new(std::size_t size, std::align_val_t alignment) {
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
// free takes memory from malloc and aligned_alloc alike, so the four forms can share it and ignore
// size and alignment.
__attribute__((weak)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace kv {
namespace {

// Returns how many times this thread entered CountedAllocate while f ran. The caller builds f
// before the call, so whatever its captures allocate is not counted.
template <class F>
std::size_t AllocationsDuring(F&& f) {
    allocationsCounted = 0;
    countingAllocations = true;
    f();
    countingAllocations = false;
    return allocationsCounted;
}

// Storing a pointer in a volatile makes it observable, so the optimiser cannot drop a new/delete
// pair and leave the probe with a count of 0.
void* volatile allocationSink = nullptr;

// A space is added only once out has text, so {"a", "b"} gives "a b" and an empty list gives "",
// the expected text for a raise that calls nobody.
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// --- Recording subscribers: each call appends a name, so order tests read as a list. ---

std::vector<std::string>* freeLog = nullptr;
// A free function has no object to carry the log, so it goes through freeLog, which must be set
// before a raise gets here; the fixture does that.
void FreeF(int) { freeLog->push_back("f"); }
void FreeG(int) { freeLog->push_back("g"); }

// An engine object with plain, const and noexcept methods to subscribe. The suffix in the log
// tells which one ran: gunner a writes "a", "a2", "ac" or "aq".
class Gunner : public Object {
public:
    // The log is held by reference and must outlive the gunner.
    Gunner(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    void OnShot(int) {
        // The name goes in before the hook runs, so the names from a nested raise follow that of
        // the callback that started it.
        log_.push_back(name_);
        // exchange empties onCall before the hook runs. A nested raise that reaches this gunner
        // again therefore finds no hook and does not recurse, and a hook that throws is used up
        // too.
        if (onCall) std::exchange(onCall, nullptr)();
    }
    void OnAlt(int) { log_.push_back(name_ + "2"); }
    // const and noexcept are part of a member pointer's type, so this method and the next give
    // Subscribe and Unsubscribe two more signatures to accept.
    void OnPeek(int) const { log_.push_back(name_ + "c"); }
    void OnQuiet(int) noexcept { log_.push_back(name_ + "q"); }
    // Lets a test end the object's life while its memory is still allocated.
    void Die() { EndLife(); }

    std::function<void()> onCall;  // runs once, on the next OnShot

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Adds nothing of its own, so a method named through this class is really a member of its base.
class Officer : public Gunner {
public:
    using Gunner::Gunner;
};

// Does not derive from Object, so the static type of a pointer to it says nothing about the target
// being an engine object.
class ShotListener {
public:
    virtual ~ShotListener() = default;
    virtual void OnShot(int value) = 0;
};

// An engine object seen by the event only through its interface.
class Turret : public Object, public ShotListener {
public:
    explicit Turret(std::vector<std::string>& log) : log_(log) {}
    // Subscribed as ShotListener::OnShot, so a "t" in the log also shows that the call was
    // dispatched virtually.
    void OnShot(int) override { log_.push_back("t"); }
    void Die() { EndLife(); }

private:
    std::vector<std::string>& log_;
};

// Not an engine object: untracked, so it must unsubscribe itself before it dies.
struct Plain {
    std::vector<std::string>* log;
    void OnShot(int) { log->push_back("p"); }
};

// Holds one event, three gunners and the log they share. freeLog points at this log for the
// fixture's lifetime and goes back to null, so no test inherits a pointer to a dead log.
class EventFixture : public testing::Test {
protected:
    EventFixture() { freeLog = &log; }
    ~EventFixture() override { freeLog = nullptr; }

    /// Raises once and returns who was called, in order.
    std::string Record(int value = 1) {
        // Cleared first, so the result holds this raise alone, nested raises included.
        log.clear();
        shot.Raise(value);
        return Join(log);
    }

    /// "+a -b ..." subscribes or unsubscribes: a, b, c (OnShot of each), a2 (a's OnAlt), f, g (free).
    void Apply(std::string_view ops) {
        // Extraction from the stream splits on spaces, and an empty string applies nothing.
        std::istringstream in{std::string(ops)};
        std::string op;
        while (in >> op) {
            // The first character is the sign and the rest the name: "+a2" gives add = true and
            // "a2". Anything but '+' unsubscribes.
            const bool add = op[0] == '+';
            const std::string name = op.substr(1);
            // Both branches of the conditional must have compatible types, so this compiles only
            // while Subscribe and Unsubscribe agree on what they return for a member callback.
            auto member = [&](Gunner& g, void (Gunner::*m)(int)) {
                add ? shot.Subscribe(&g, m) : shot.Unsubscribe(&g, m);
            };
            auto function = [&](void (*fn)(int)) { add ? shot.Subscribe(fn) : shot.Unsubscribe(fn); };
            if (name == "a") member(a, &Gunner::OnShot);
            else if (name == "b") member(b, &Gunner::OnShot);
            else if (name == "c") member(c, &Gunner::OnShot);
            else if (name == "a2") member(a, &Gunner::OnAlt);
            else if (name == "f") function(&FreeF);
            else if (name == "g") function(&FreeG);
            else ADD_FAILURE() << "unknown op " << op;
        }
    }

    // One row of a table for Run. The first raise shows who is still called while the hooks edit
    // the list, the second shows the list those edits left.
    struct RaiseCase {
        const char* what;
        const char* subscribed;
        std::function<void()> arm;  // sets the hooks that act during the first raise
        const char* firstRaise;
        const char* secondRaise;
    };
    // Runs the rows on the same event and gunners. The hooks fire once, during the first Record,
    // so the second one raises without further edits.
    void Run(const std::vector<RaiseCase>& cases) {
        for (const RaiseCase& rc : cases) {
            SCOPED_TRACE(rc.what);
            shot.Clear();
            // A hook whose gunner was not called in the last row would still be waiting and would
            // fire in this one.
            a.onCall = b.onCall = c.onCall = nullptr;
            Apply(rc.subscribed);
            rc.arm();
            EXPECT_EQ(Record(), rc.firstRaise);
            EXPECT_EQ(Record(), rc.secondRaise);
        }
    }

    // Declared before the gunners because they bind a reference to it. Members die in reverse
    // order, so the gunners go before the event they may still be subscribed to.
    std::vector<std::string> log;
    Event<int> shot;
    Gunner a{"a", log}, b{"b", log}, c{"c", log};
};

using EventSubscribers = EventFixture;
using EventDuplicates = EventFixture;
using EventDuringRaise = EventFixture;
using EventNestedRaise = EventFixture;
using EventLiveness = EventFixture;
using EventExceptions = EventFixture;
using EventIdentity = EventFixture;

TEST_F(EventSubscribers, EveryKindIsCalledInOrderAndRemovedByItsOwnIdentity) {
    Turret turret{log};
    Plain plain{&log};
    // From here on the event sees an interface pointer, not a Turret or an Object.
    ShotListener* listener = &turret;

    shot.Subscribe(&a, &Gunner::OnShot);
    shot.Subscribe(&FreeF);
    // A lambda cannot be named again for comparison, so the returned id is the handle for removing
    // it.
    const SubscriptionId lambda = shot.Subscribe([this](int) { log.push_back("l"); });
    // A pointer to const accepts only const methods, hence OnPeek, which logs "bc".
    shot.Subscribe(static_cast<const Gunner*>(&b), &Gunner::OnPeek);
    shot.Subscribe(listener, &ShotListener::OnShot);
    shot.Subscribe(&plain, &Plain::OnShot);
    // Passing c ties the lambda to that object's life, though the lambda itself never uses it.
    const SubscriptionId owned = shot.Subscribe(c, [this](int) { log.push_back("o"); });
    shot.Subscribe(&c, &Gunner::OnQuiet);
    shot.Subscribe(FreeG);  // a function named without & is the same callback as &FreeG
    EXPECT_EQ(shot.Count(), 9u);
    EXPECT_EQ(Record(), "a f l bc t p o cq g");

    // Removal starts in the middle of the list and does not follow the order of subscription;
    // those left must keep their places.
    shot.Unsubscribe(&plain, &Plain::OnShot);
    shot.Unsubscribe(owned);
    shot.Unsubscribe(&FreeG);
    EXPECT_EQ(Record(), "a f l bc t cq");
    shot.Unsubscribe(&c, &Gunner::OnQuiet);
    shot.Unsubscribe(listener, &ShotListener::OnShot);
    // Subscribed through a const pointer and removed through a plain one: the object and the
    // method decide, not the constness of the pointer.
    shot.Unsubscribe(&b, &Gunner::OnPeek);
    shot.Unsubscribe(lambda);
    shot.Unsubscribe(FreeF);
    shot.Unsubscribe(&a, &Gunner::OnShot);
    EXPECT_TRUE(shot.Empty());
    EXPECT_EQ(Record(), "");
}

// Each row builds a list from its ops and raises once. For "+f +a +f +a -f -a" the list f a f a
// loses its second f, then its second a, which leaves "f a".
TEST_F(EventDuplicates, TwiceIsCalledTwiceAndUnsubscribeTakesTheMostRecentOnly) {
    struct Case {
        const char* ops;
        const char* called;
    };
    const Case cases[] = {
        // a and b share the method, so only the object tells the two apart.
        {"+a +b +a", "a b a"},
        {"+a +b +a -a", "a b"},  // the later a went, not the first
        {"+a +b +a -a -a", "b"},
        {"+a +b +a -a -a -a", "b"},
        {"+a +a +b -b +b", "a a b"},
        {"+a +a2 +a -a2", "a a"},
        {"+a2 +a +a2 -a", "a2 a2"},
        {"+f +g +f -f", "f g"},
        {"+f +a +f +a -f -a", "f a"},
        // Absent callbacks: another object, another method, another function, or nothing at all.
        {"+a -b", "a"},
        {"+a -a2", "a"},
        {"+f -g", "f"},
        {"-a -f", ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.ops);
        // The rows share one event, so whatever the last one left subscribed must go first.
        shot.Clear();
        Apply(tc.ops);
        EXPECT_EQ(Record(), tc.called);
    }
}

// Reaches the empty state in three ways: never subscribed, cleared, and the last subscriber
// removed.
TEST_F(EventDuplicates, RaisingWithNoSubscriberDoesNothing) {
    EXPECT_TRUE(shot.Empty());
    EXPECT_EQ(Record(), "");
    // With no argument types, Raise takes nothing; calling the event directly is another way to
    // raise it.
    Event<> bare;
    bare.Raise();
    bare();
    EXPECT_EQ(bare.Count(), 0u);

    Apply("+a +f");
    shot.Clear();
    EXPECT_TRUE(shot.Empty());
    EXPECT_EQ(Record(), "");

    Apply("+a -a");
    EXPECT_EQ(Record(), "");
    // Raised without Record, which would clear the log; it is still empty from the Record above.
    shot(1);
    EXPECT_TRUE(log.empty());
}

// A raise calls the list as it stood when the raise began, so editing hooks leave the first result
// untouched and show up in the second.
TEST_F(EventDuringRaise, EditsChangeOnlyLaterRaises) {
    Run({
        {"subscribing another", "+a +b", [this] { a.onCall = [this] { Apply("+c"); }; }, "a b", "a b c"},
        {"subscribing the running callback again", "+a +b", [this] { a.onCall = [this] { Apply("+a"); }; },
         "a b", "a b a"},
        {"unsubscribing the running callback", "+a +b", [this] { a.onCall = [this] { Apply("-a"); }; }, "a b",
         "b"},
        {"unsubscribing a later one, still called this time", "+a +b",
         [this] { a.onCall = [this] { Apply("-b"); }; }, "a b", "a"},
        {"unsubscribing an earlier one", "+a +b", [this] { b.onCall = [this] { Apply("-a"); }; }, "a b", "b"},
        {"unsubscribing an absent one", "+a +b", [this] { a.onCall = [this] { Apply("-c -f"); }; }, "a b",
         "a b"},
        {"subscribing and unsubscribing in one call", "+a +b",
         [this] { a.onCall = [this] { Apply("+c -c"); }; }, "a b", "a b"},
        {"removing the recent duplicate of a callback", "+a +b +a",
         [this] { b.onCall = [this] { Apply("-a"); }; }, "a b a", "a b"},
        {"two callbacks editing in one raise", "+a +b +c",
         [this] {
             // Takes the list from a b c to a b f; b's hook then makes it b f g. The running raise
             // still calls a, b and c.
             a.onCall = [this] { Apply("-c +f"); };
             b.onCall = [this] { Apply("-a +g"); };
         },
         "a b c", "b f g"},
        {"clearing", "+a +b", [this] { a.onCall = [this] { shot.Clear(); }; }, "a b", ""},
        {"clearing, then subscribing", "+a +b", [this] { a.onCall = [this] { shot.Clear(); Apply("+f"); }; },
         "a b", "f"},
    });
}

TEST_F(EventDuringRaise, LambdaUnsubscribingItselfRunsOnce) {
    int calls = 0;
    // Declared ahead of the lambda, which captures it by reference and reads it during the raise,
    // when the id has long been assigned.
    SubscriptionId self;
    self = shot.Subscribe([&](int) {
        ++calls;
        shot.Unsubscribe(self);
    });
    Apply("+a");
    EXPECT_EQ(Record(), "a");
    // The lambda is gone by now, so this raise must leave calls at 1.
    EXPECT_EQ(Record(), "a");
    EXPECT_EQ(calls, 1);
}

// In the first row the outer raise logs a, whose hook adds c and raises again. That inner raise
// starts from the new list and logs a b c, then the outer one goes on with its own and logs b: "a
// a b c b".
TEST_F(EventNestedRaise, SeesTheCurrentListWhileTheOuterKeepsItsOwn) {
    Run({
        {"a subscription made just before", "+a +b",
         [this] { a.onCall = [this] { Apply("+c"); shot.Raise(2); }; }, "a a b c b", "a b c"},
        {"an unsubscription made just before", "+a +b",
         [this] { a.onCall = [this] { Apply("-b"); shot.Raise(2); }; }, "a a b", "a"},
        {"an edit made inside the nested raise", "+a +b",
         [this] {
             // The inner raise logs a and b, and b's hook removes a. Both raises began before
             // that, so the outer one still reaches b and a is missing only from the next.
             a.onCall = [this] { shot.Raise(2); };
             b.onCall = [this] { Apply("-a"); };
         },
         "a a b b", "b"},
        {"three levels", "+a +b",
         [this] {
             // Three lists are live at once: the outer has a b, the second a b c, the third a b c
             // f. The log is a, then a b c, then a b c f, then the outer's b.
             a.onCall = [this] { Apply("+c"); shot.Raise(2); };
             c.onCall = [this] { Apply("+f"); shot.Raise(3); };
         },
         "a a b c a b c f b", "a b c f"},
    });
}

// No subscriber here unsubscribes itself: the end of its life is enough for the event to pass it
// over, whether its memory is still there or already freed.
TEST_F(EventLiveness, DestroyedSubscribersAreSkipped) {
    auto gunner = std::make_unique<Gunner>("d", log);
    auto turret = std::make_unique<Turret>(log);
    auto owner = std::make_unique<Gunner>("owner", log);
    auto deleted = std::make_unique<Gunner>("x", log);

    Apply("+a");
    shot.Subscribe(gunner.get(), &Gunner::OnShot);
    // The interface type does not show that this is an engine object, yet its death must be
    // noticed as well.
    shot.Subscribe(static_cast<ShotListener*>(turret.get()), &ShotListener::OnShot);
    // The lambda belongs to owner, so it falls silent when owner dies.
    shot.Subscribe(*owner, [this](int) { log.push_back("o"); });
    shot.Subscribe(deleted.get(), &Gunner::OnShot);
    Apply("+b");
    EXPECT_EQ(Record(), "a d t o x b");

    // Destroyed as far as the engine goes, their memory not yet freed (a deferred destroy).
    gunner->Die();
    turret->Die();
    owner->Die();
    EXPECT_EQ(Record(), "a x b");
    // The dead ones are not counted either: a, x and b remain.
    EXPECT_EQ(shot.Count(), 3u);

    // This one never went through Die, so its destructor alone must stop the calls. The other
    // three were already ended, and freeing them changes nothing more.
    deleted.reset();
    gunner.reset();
    turret.reset();
    owner.reset();
    EXPECT_EQ(Record(), "a b");
    EXPECT_EQ(shot.Count(), 2u);
    // Edits made after the deaths still act on the right entries and keep the order.
    Apply("+c -b");
    EXPECT_EQ(Record(), "a c");
}

// Unlike an unsubscribed callback, which the running raise still calls, a subscriber that died
// during the raise is skipped, since calling it would touch freed memory.
TEST_F(EventLiveness, SubscriberDestroyedEarlierInTheSameRaiseIsNotCalled) {
    auto doomed = std::make_unique<Gunner>("d", log);
    auto turret = std::make_unique<Turret>(log);
    Apply("+a");
    shot.Subscribe(doomed.get(), &Gunner::OnShot);
    shot.Subscribe(static_cast<ShotListener*>(turret.get()), &ShotListener::OnShot);
    Apply("+b");
    // Captures the two pointers by reference; the hook runs in the Record below, while they are in
    // scope.
    a.onCall = [&] {
        doomed.reset();
        turret.reset();
    };
    EXPECT_EQ(Record(), "a b");
}

// An exception ends the raise but undoes nothing: subscriptions made before the throw stay, and
// later edits and raises work as usual.
TEST_F(EventExceptions, AThrowingCallbackReachesTheRaiserAndTheEventStaysUsable) {
    Apply("+a +b +c");
    b.onCall = [this] {
        Apply("+a2");
        throw std::runtime_error("misfire");
    };
    // Cleared and joined by hand, because Record would not return its text when Raise throws.
    log.clear();
    EXPECT_THROW(shot.Raise(1), std::runtime_error);
    EXPECT_EQ(Join(log), "a b");  // the rest of that raise is skipped

    // The a2 added just before the throw is in the list, and b's hook is used up, so nothing
    // throws now.
    EXPECT_EQ(Record(), "a b c a2");
    // Removes a's OnShot and leaves a2, which is another method of the same object.
    Apply("-a +f");
    EXPECT_EQ(Record(), "b c a2 f");

    // From a nested raise, the exception passes through both.
    Apply("+a");
    a.onCall = [] { throw std::logic_error("jammed"); };
    b.onCall = [this] { shot.Raise(2); };
    log.clear();
    EXPECT_THROW(shot.Raise(1), std::logic_error);
    // The list is b c a2 f a. The outer raise logs b, whose hook raises again; the inner one runs
    // the whole list up to a, which throws, and the outer never gets to c.
    EXPECT_EQ(Join(log), "b b c a2 f a");
    // Editing must work after both raises were left by an exception.
    Apply("-a2");
    EXPECT_EQ(Record(), "b c f a");
}

// Each callback is removed through another pointer type than the one it was subscribed with; the
// object and the method behind it are what must match.
TEST_F(EventIdentity, MembersMatchThroughBasesConstAndInterfaces) {
    Officer officer{"o", log};
    Turret turret{log};

    // &Officer::OnShot names Gunner::OnShot, the same callback as through a Gunner pointer.
    shot.Subscribe(&officer, &Officer::OnShot);
    shot.Subscribe(&a, &Gunner::OnPeek);
    shot.Subscribe(&turret, &ShotListener::OnShot);
    EXPECT_EQ(Record(), "o ac t");

    shot.Unsubscribe(static_cast<Gunner*>(&officer), &Gunner::OnShot);
    shot.Unsubscribe(static_cast<const Gunner*>(&a), &Gunner::OnPeek);
    shot.Unsubscribe(static_cast<ShotListener*>(&turret), &ShotListener::OnShot);
    EXPECT_TRUE(shot.Empty());

    // Null subscribes nothing.
    shot.Subscribe(static_cast<Gunner*>(nullptr), &Gunner::OnShot);
    // The cast gives the null pointer a function type, without which no callback signature could
    // be deduced.
    shot.Subscribe(static_cast<void (*)(int)>(nullptr));
    EXPECT_TRUE(shot.Empty());
}

// Two subscriptions of the same lambda get different ids, and so does one made on another event.
TEST_F(EventIdentity, IdsNameExactlyOneSubscription) {
    Event<int> other;
    const auto hit = [this](int) { log.push_back("l"); };
    const SubscriptionId first = shot.Subscribe(hit);
    const SubscriptionId second = shot.Subscribe(hit);
    const SubscriptionId foreign = other.Subscribe(hit);
    // An id tests true when it names a subscription; a refused Subscribe gives one that tests
    // false, as the empty function below shows.
    EXPECT_TRUE(first && second && foreign);
    EXPECT_NE(first, second);
    EXPECT_NE(first, foreign);
    EXPECT_NE(second, foreign);

    // Neither another event's id nor a default one may remove anything here.
    shot.Unsubscribe(foreign);
    shot.Unsubscribe(SubscriptionId{});
    EXPECT_EQ(shot.Count(), 2u);
    shot.Unsubscribe(first);  // an id is exact: the older one goes although it is not the most recent
    // A spent id does nothing; in particular it must not take the second copy of the same lambda.
    shot.Unsubscribe(first);
    EXPECT_EQ(shot.Count(), 1u);
    shot.Unsubscribe(second);
    EXPECT_TRUE(shot.Empty());
    EXPECT_EQ(other.Count(), 1u);

    const std::function<void(int)> none;
    EXPECT_FALSE(shot.Subscribe(none));
    EXPECT_TRUE(shot.Empty());
}

// Counts its copies. Declaring the copy operations leaves it without move operations, so a move
// would be counted as a copy too.
struct Counted {
    Counted() = default;
    Counted(const Counted&) { ++copies; }
    Counted& operator=(const Counted&) {
        ++copies;
        return *this;
    }
    static inline int copies = 0;
};

// The free function's way to the list of addresses; set for the length of one test.
std::vector<const Counted*>* seen = nullptr;
void SeeFree(const Counted& c) { seen->push_back(&c); }

// Its own seen member hides the global one inside these methods.
struct Looker {
    std::vector<const Counted*>* seen;
    void See(const Counted& c) { seen->push_back(&c); }
    void SeeConst(const Counted& c) const { seen->push_back(&c); }
};

// Callbacks record the address they receive, so an equal address proves that the caller's object
// itself arrived.
TEST(EventArguments, ReferencesReachEveryKindOfCallbackUncopied) {
    std::vector<const Counted*> addresses;
    seen = &addresses;
    Looker looker{&addresses};
    Event<const Counted&> spotted;
    spotted.Subscribe(&looker, &Looker::See);
    spotted.Subscribe(&looker, &Looker::SeeConst);
    spotted.Subscribe(&SeeFree);
    spotted.Subscribe([&](const Counted& c) { addresses.push_back(&c); });
    const Counted target;
    Counted::copies = 0;
    spotted.Raise(target);
    spotted(target);
    EXPECT_EQ(Counted::copies, 0);
    // Four callbacks, raised once by Raise and once by the call operator, give 8 entries.
    EXPECT_EQ(addresses, std::vector<const Counted*>(8, &target));
    seen = nullptr;

    // The subscribers share one int and act in order: 100 - 10 = 90, then 90 * 2 = 180. The other
    // order would give 190.
    Event<int&> hit;
    hit.Subscribe([](int& hp) { hp -= 10; });
    hit.Subscribe([](int& hp) { hp *= 2; });
    int hp = 100;
    hit.Raise(hp);
    EXPECT_EQ(hp, 180);

    Event<std::string, int> named;
    std::vector<std::string> got;
    // Takes the string by value and clears it; the next subscriber must still get the full text.
    named.Subscribe([&](std::string s, int n) { got.push_back(s + std::to_string(n)); s.clear(); });
    named.Subscribe([&](const std::string& s, int n) { got.push_back(s + std::to_string(n)); });
    named.Raise("broadside", 3);
    EXPECT_EQ(got, (std::vector<std::string>{"broadside3", "broadside3"}));
}

// Adds numbers instead of logging names, as a growing log would allocate by itself and spoil the
// count.
class Tally : public Object {
public:
    void Add(int v) { total += v; }
    void AddConst(int v) const { total += v; }
    mutable int total = 0;
};

class TallyListener {
public:
    virtual ~TallyListener() = default;
    virtual void Take(int v) = 0;
};
class TallyTurret : public Object, public TallyListener {
public:
    void Take(int v) override { total += v; }
    int total = 0;
};

int freeTotal = 0;
void AddFree(int v) { freeTotal += v; }

TEST(EventAllocation, RaisingAllocatesNothingWhateverTheSubscribers) {
    if (kv::test::kUnderSanitizer) GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
    // Checks the probe before relying on it: if another replacement won at link time, a count of 0
    // would prove nothing.
    ASSERT_EQ(AllocationsDuring([] {
                  allocationSink = ::operator new(16);
                  ::operator delete(allocationSink);
              }),
              1u)
        << "another operator new replacement is linked in; this probe counts nothing";

    Event<int> shot;
    Tally tally;
    TallyTurret turret;
    int lambdaTotal = 0;
    std::array<char, 256> ballast{};  // too big for std::function's inline buffer
    // The lambda multiplies by this element, so the large capture is really used while the total
    // stays easy to predict.
    ballast[0] = 1;
    shot.Subscribe(&tally, &Tally::Add);
    shot.Subscribe(&tally, &Tally::AddConst);
    shot.Subscribe(static_cast<TallyListener*>(&turret), &TallyListener::Take);
    shot.Subscribe(&AddFree);
    // Subscribing may allocate, and here it must, which also shows that the probe sees allocations
    // made inside the event.
    EXPECT_GT(AllocationsDuring([&] {
                  shot.Subscribe([&lambdaTotal, ballast](int v) { lambdaTotal += v * ballast[0]; });
              }),
              0u);
    shot.Subscribe(tally, [&lambdaTotal](int v) { lambdaTotal += v; });
    bool nested = false;
    shot.Subscribe([&](int v) {
        // Lets each outer raise start exactly one inner raise; without the flag the callback would
        // raise itself without end.
        if (nested) return;
        nested = true;
        shot.Raise(v);
        nested = false;
    });

    Event<const std::string&> hailed;
    const std::string message = "all hands to the guns, long enough to live on the heap";
    std::size_t heard = 0;
    hailed.Subscribe([&](const std::string& m) { heard += m.size(); });
    Event<> empty;

    // A global, so it may hold a total from before.
    freeTotal = 0;
    EXPECT_EQ(AllocationsDuring([&] {
                  shot.Raise(1);
                  shot(1);
                  hailed.Raise(message);
                  empty.Raise();
              }),
              0u);
    // Each raise runs every callback twice (once more in the nested raise): the callbacks really ran.
    EXPECT_EQ(tally.total, 8);
    EXPECT_EQ(turret.total, 4);
    EXPECT_EQ(freeTotal, 4);
    // Two raises with one nested raise each make four passes, and two lambdas add 1 to this total
    // in each: 4 * 2 = 8. The tally also has two methods, hence its 8.
    EXPECT_EQ(lambdaTotal, 8);
    EXPECT_EQ(heard, message.size());
}

// Subscribers belong to one event, so copying does not duplicate them, while moving hands them
// over.
TEST(EventCopy, ACopyStartsEmptyAndAMoveTakesTheSubscribers) {
    int calls = 0;
    Event<> original;
    original.Subscribe([&] { ++calls; });

    Event<> copy = original;
    EXPECT_TRUE(copy.Empty());
    copy.Raise();
    EXPECT_EQ(calls, 0);

    Event<> assigned;
    assigned.Subscribe([&] { calls += 10; });
    assigned = original;
    assigned.Raise();
    // A copied subscriber would have added 1 and made this 11.
    EXPECT_EQ(calls, 10);  // kept its own subscriber, gained none

    Event<> moved = std::move(original);
    moved.Raise();
    // The moved event holds the subscriber that adds 1, so 10 becomes 11.
    EXPECT_EQ(calls, 11);
}

// The first callback resets the pointer that owns the event. The running raise must then finish
// without the event object, and still calls the second callback from the list it began with.
TEST(EventLifetime, ACallbackMayDestroyTheEventMidRaise) {
    auto shot = std::make_unique<Event<int>>();
    std::vector<std::string> log;
    shot->Subscribe([&](int) {
        log.push_back("first");
        shot.reset();
    });
    shot->Subscribe([&](int) { log.push_back("second"); });
    shot->Raise(1);
    EXPECT_FALSE(shot);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace kv
