// Health: rounded-up damage, almost dead at a tenth, death once, clamped heals, and the order of events.

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "game/combat/health.h"

namespace {

using GameCore::Combat::Health;

/// A health that writes its events and its Kill into one journal.
class JournalHealth : public Health {
    KV_COMPONENT(JournalHealth)
public:
    // Passes straight to the base description, so the journal stays a plain member that the schema
    // doesn't know of.
    static void Describe(kv::Schema<JournalHealth>& s) { Health::Describe(s); }
    // Replaces the base Kill without calling it, so a death here shows only when Kill is called
    // relative to the other events.
    void Kill() override { journal.push_back("Kill"); }
    std::vector<std::string> journal;
};

// Fixture for one world and the data of the ship made last. Make may be called repeatedly in a
// test: each call adds another ship and replaces the data, so a case should use only the reference
// it has just received.
class HealthTest : public ::testing::Test {
protected:
    /// A health of maximum `max`, started (full), then set to `current`, with its events journaled.
    JournalHealth& Make(int max, int current) {
        data = combat_test::MakeHealthData(max);
        kv::SceneObject& o = w.Create("Ship");
        JournalHealth& h = combat_test::AddHealth<JournalHealth>(o, *data);
        // The step starts the health, which fills it to the maximum. Setting the points has to
        // wait until after this, or the start would fill them up again.
        w.Step();
        EXPECT_EQ(h.CurrentHealth(), max) << "a health starts full";
        // Set before the subscriptions below, so the journal begins empty whatever the setter
        // does.
        h.SetCurrentHealth(current);
        h.onDamageTaken.Subscribe([&h] { h.journal.push_back("DamageTaken"); });
        h.onHealthChanged.Subscribe([&h] { h.journal.push_back("HealthChanged"); });
        h.onDeath.Subscribe([&h] { h.journal.push_back("Death"); });
        h.onHeal.Subscribe([&h](int amount) { h.journal.push_back("Heal " + std::to_string(amount)); });
        return h;
    }

    kv::test::TestWorld w;
    std::unique_ptr<DamageableData> data;
};

using Journal = std::vector<std::string>;
// Both events belong to every hit, even one that removes no points. Journals are compared whole,
// so an extra, missing or swapped entry fails the case.
const Journal kHit = {"DamageTaken", "HealthChanged"};
// Kill runs before the onDeath handlers, and both come after the points have been announced.
const Journal kKillingHit = {"DamageTaken", "HealthChanged", "Kill", "Death"};

// Repeats a journal n times in order; with n of 0 the result is empty.
Journal Times(const Journal& j, int n) {
    Journal out;
    for (int i = 0; i < n; ++i) out.insert(out.end(), j.begin(), j.end());
    return out;
}
// The first journal is taken by value, so appending to it leaves the shared constants unchanged.
Journal Then(Journal a, const Journal& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(HealthTest, HitsAndHealsFollowTheRules) {
    struct Case {
        const char* what;
        int max, start;
        std::function<void(Health&)> act;
        int health;
        bool almostDead, dead;
        Journal journal;
    };
    // Each row sets the points to start, runs act, then compares points, flags and journal. With a
    // maximum of 100, a tenth is 10 and counts as almost dead, while 11 does not.
    const Case cases[] = {
        {"a hit of 0.01 removes a whole point", 100, 100, [](Health& h) { h.TakeDamage(0.01f); }, 99, false, false, kHit},
        {"a hit of 0 removes none but is still a hit", 100, 100, [](Health& h) { h.TakeDamage(0); }, 100, false, false, kHit},
        {"whole damage stays whole", 100, 100, [](Health& h) { h.TakeDamage(3.0f); }, 97, false, false, kHit},
        {"12.5 rounds up to 13", 100, 100, [](Health& h) { h.TakeDamage(12.5f); }, 87, false, false, kHit},
        {"10 of 100 left is almost dead", 100, 11, [](Health& h) { h.TakeDamage(1); }, 10, true, false, kHit},
        {"11 of 100 left is not", 100, 12, [](Health& h) { h.TakeDamage(1); }, 11, false, false, kHit},
        {"an overkill dies once, below zero", 100, 10, [](Health& h) { h.TakeDamage(25); }, -15, true, true, kKillingHit},
        {"hits after death only lower the points", 100, 10,
         [](Health& h) {
             // 10 - 25 gives -15 and the death; then -5 gives -20, and 0.5 rounded up to 1 gives
             // -21. The last two hits add no second Kill or Death.
             h.TakeDamage(25);
             h.TakeDamage(5);
             h.TakeDamage(0.5f);
         },
         -21, true, true, Then(kKillingHit, Times(kHit, 2))},
        {"exactly zero is death", 100, 10, [](Health& h) { h.TakeDamage(10); }, 0, true, true, kKillingHit},
        // A save once let damage reach 3e38: the points hold at the int's lowest instead of wrapping round.
        {"huge hits hold at the lowest points", 100, 100,
         [](Health& h) {
             // 3e38 still fits a float but is far beyond an int, and the infinite hit has no
             // integer value at all. The expected lowest int is written as a subtraction because
             // 2147483648 alone does not fit an int.
             h.TakeDamage(3e38f);
             h.TakeDamage(3e38f);
             h.TakeDamage(INFINITY);
         },
         -2147483647 - 1, true, true, Then(kKillingHit, Times(kHit, 2))},
        {"a heal stops at the maximum and reports the amount asked", 100, 95, [](Health& h) { h.Heal(10); }, 100,
         false, false, {"Heal 10", "HealthChanged"}},
        {"a heal at the maximum does nothing", 100, 100, [](Health& h) { h.Heal(10); }, 100, false, false, {}},
        {"a heal of a sunk ship clamps at 0 and revives neither flag", 100, 10,
         [](Health& h) {
             // 10 - 25 + 10 would be -5, so the clamp lifts the result to 0, which still counts as
             // dead. The event reports the 10 asked for, not the 15 points gained.
             h.TakeDamage(25);
             h.Heal(10);
         },
         0, true, true, Then(kKillingHit, {"Heal 10", "HealthChanged"})},
        {"a heal does not clear almost dead", 100, 11,
         [](Health& h) {
             // 11 - 1 reaches the tenth and sets the flag; the heal then brings the points to 60,
             // far above it, yet the flag stays.
             h.TakeDamage(1);
             h.Heal(50);
         },
         60, true, false, Then(kHit, {"Heal 50", "HealthChanged"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalHealth& h = Make(c.max, c.start);
        c.act(h);
        EXPECT_EQ(h.CurrentHealth(), c.health);
        EXPECT_EQ(h.isAlmostDead(), c.almostDead);
        EXPECT_EQ(h.isDead(), c.dead);
        // isDead() is compared with the table, whereas IsDead() must agree with the current
        // points: 0 and below are dead.
        EXPECT_EQ(h.IsDead(), c.health <= 0);
        EXPECT_EQ(h.journal, c.journal);
    }
}

TEST_F(HealthTest, FlagsFollowThePointsThatTheHitHandlersLeave) {
    struct Case {
        const char* what;
        int setByHandler;
        bool almostDead, dead;
        Journal journal;
    };
    // Every case hits a 50 of 100 ship for 1; its onDamageTaken handler then writes the hit points.
    const Case cases[] = {
        {"a handler that sinks the ship", 0, true, true, kKillingHit},
        {"a handler that brings it to a tenth", 10, true, false, kHit},
        {"a handler that patches it up", 60, false, false, kHit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalHealth& h = Make(100, 50);
        const int value = c.setByHandler;
        // Runs during the hit, after 50 - 1 has left 49. Flags judged from 49 would all stay
        // false, so the rows with 0 and 10 prove that they are judged after the handlers. The
        // expected journals hold a single HealthChanged, so the setter must raise none itself.
        h.onDamageTaken.Subscribe([&h, value] { h.SetCurrentHealth(value); });
        h.TakeDamage(1);
        EXPECT_EQ(h.CurrentHealth(), c.setByHandler);
        EXPECT_EQ(h.isAlmostDead(), c.almostDead);
        EXPECT_EQ(h.isDead(), c.dead);
        EXPECT_EQ(h.journal, c.journal);
    }
}

TEST_F(HealthTest, SeenThroughTheInterfaceItReadsItsData) {
    JournalHealth& h = Make(80, 80);
    IDamageable& d = h;
    // Compares addresses, so the interface has to hand out the owner's own placement and not a
    // copy.
    EXPECT_EQ(&d.Placement(), &h.Owner().Place());
    EXPECT_EQ(d.DamageableData(), data.get());
    EXPECT_EQ(d.MaxHealth(), 80);
    // Upgrades raise the shared asset in place; the maximum follows at once.
    data->SetMaxHealth(120);
    // No step lies between the write and this read, so a maximum cached at start would still give
    // 80.
    EXPECT_EQ(d.MaxHealth(), 120);
    int hits = 0;
    struct Counter : kv::Object {
        int* n = nullptr;
        void Hit() { ++*n; }
    } counter;
    counter.n = &hits;
    d.SubscribeDamageTaken(&counter, &Counter::Hit);
    d.TakeDamage(1);
    // Removed with the same object and method pair that was subscribed. The second hit still costs
    // a point but is not counted: 80 - 1 - 1 leaves 78, and raising the maximum has added nothing
    // to the points.
    d.UnsubscribeDamageTaken(&counter, &Counter::Hit);
    d.TakeDamage(1);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(d.CurrentHealth(), 78);
}

TEST_F(HealthTest, WithoutDataItFailsWithTheShipsName) {
    kv::SceneObject& o = w.Create("Hulk");
    // Added directly instead of through AddHealth, so the data field stays empty and the first
    // step has to report it, naming both ship and field.
    o.AddComponent<Health>();
    w.Step();
    EXPECT_TRUE(w.log.Contains(kv::LogLevel::Error, {"Hulk", "damageableData"}));
}

}  // namespace
