// CombatController: the first living damageable in query order, the attack's critical roll, and the
// cannons it primes; PlayerCombatController's cannons at creation.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/game/combat/combat_fixture.h"
#include "engine/math/random.h"
#include "engine/math/same_bits.h"
#include "game/combat/combat_controller.h"
#include "game/combat/player_combat_controller.h"

namespace {

using combat_test::SetField;
using GameCore::Combat::Cannon;
using GameCore::Combat::CombatController;
using GameCore::Combat::Health;
using kv::Vec3;

// A ship with two cannons, one on each side, and no controller in the scene. The tests make one
// with Controller and call it directly without stepping the world, so no cannon fires between an
// order and its check.
class CombatControllerTest : public ::testing::Test {
protected:
    CombatControllerTest() : health(combat_test::MakeHealthData(100)) {
        // A fixed seed gives the same critical rolls in each run, so the counted chances below
        // cannot fail by luck now and then.
        kv::Random::Seed(7);
        ship = &w.Create("Ship");
        for (float x : {-1.2f, 1.2f}) {
            kv::SceneObject& gun = w.Create("Cannon", &ship->Place());
            gun.Place().SetLocalPosition({x, 0.5f, 0});
            guns.push_back(&gun.AddComponent<Cannon>());
        }
    }
    /// A controller over both cannons with the given numbers.
    CombatController Controller(const combat_test::CombatNumbers& n) {
        // The fixture owns the numbers and the controller only refers to them. A second call frees
        // the first set, so a controller from an earlier call must not be used after it.
        data = combat_test::MakeCombatData(n);
        CombatController c;
        SetField(c, "combatData", kv::Ref<ShipCombatData>(data.get()));
        SetField(c, "cannons", std::vector<kv::Ref<Cannon>>{guns[0], guns[1]});
        return c;
    }

    kv::test::TestWorld w;
    std::unique_ptr<DamageableData> health;
    std::unique_ptr<ShipCombatData> data;
    kv::SceneObject* ship = nullptr;
    std::vector<Cannon*> guns;
};

TEST_F(CombatControllerTest, TakesTheFirstLivingDamageableInQueryOrder) {
    struct Shape {
        const char* name;
        Vec3 position;
        const char* layer = "Enemy";
        bool damageable = true;
        bool sunk = false;
    };
    struct Case {
        const char* what;
        std::vector<Shape> shapes;  // made in this order, which is the query's
        std::function<void(CombatController&)> setUp;
        std::optional<std::string> target;  // none: out of combat
    };
    auto none = [](CombatController&) {};
    // Forty wrecks stand at 5.0 to 8.9 and the survivor at 10, all within the range of 12. The
    // survivor is made last, so the search must pass every wreck and may not stop at a small
    // number of found shapes.
    std::vector<Shape> crowd;
    for (int i = 0; i < 40; ++i) crowd.push_back({"Wreck", {0, 0, 5 + 0.1f * static_cast<float>(i)}, "Enemy", true, true});
    crowd.push_back({"Survivor", {0, 0, 10}});
    const Case cases[] = {
        {"the first made wins though it is farther", {{"Far", {0, 0, 11}}, {"Near", {0, 0, 3}}}, none, "Far"},
        {"a sunk ship is skipped", {{"Sunk", {0, 0, 3}, "Enemy", true, true}, {"Afloat", {0, 0, 8}}}, none, "Afloat"},
        {"a shape without a health is skipped", {{"Rock", {0, 0, 2}, "Obstacle", false}, {"Boat", {0, 0, 6}}}, none,
         "Boat"},
        {"out of range is nothing", {{"Away", {0, 0, 13}}}, none, std::nullopt},
        {"the layers keep others out when used", {{"Neutral", {0, 0, 3}, "Default"}, {"Foe", {0, 0, 9}}},
         [](CombatController& c) {
             SetField(c, "useLayers", true);
             SetField(c, "layerMask", kv::Layers::Mask({"Enemy"}));
         },
         "Foe"},
        {"unused layers keep nothing out", {{"Neutral", {0, 0, 3}, "Default"}, {"Foe", {0, 0, 9}}}, none, "Neutral"},
        {"attacks forbidden", {{"Foe", {0, 0, 4}}}, [](CombatController& c) { c.SetCanAttack(false); }, std::nullopt},
        {"a live ship behind a crowd of wrecks", crowd, none, "Survivor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Collects what this case made, both to find the expected target by name and to clear the
        // sea for the next case.
        std::vector<kv::SceneObject*> made;
        for (const Shape& s : c.shapes) {
            if (s.damageable) {
                Health& h = combat_test::AddShip(w, s.name, s.position, *health, s.layer);
                // Zero health already counts as sunk; 50 is simply afloat.
                h.SetCurrentHealth(s.sunk ? 0 : 50);
                made.push_back(&h.Owner());
            } else {
                kv::SceneObject& o = w.Create(s.name);
                o.SetLayer(kv::Layers::NameToLayer(s.layer));
                o.Place().SetPosition(s.position);
                o.AddComponent<kv::SphereCollider>();
                made.push_back(&o);
            }
        }
        // An attack overwrites the rate with the controller's 2, so a rate still at 0.25
        // afterwards shows that the cannon got no order.
        for (Cannon* g : guns) g->StartShooting({}, 0.25f, 0);  // a mark that no attack was made
        for (Cannon* g : guns) SetField(*g, "damagableLayer", kv::LayerBits{});
        CombatController controller = Controller({.damage = 10, .fireRate = 2, .range = 12});
        c.setUp(controller);
        // No world step has run since the shapes were made, so the query must find colliders as
        // soon as they are added and placed.
        controller.OnUpdate(ship->Place());

        EXPECT_EQ(controller.IsOutOfCombat(), !c.target.has_value());
        for (Cannon* g : guns) {
            if (c.target) {
                kv::SceneObject* expected = nullptr;
                // The last object of that name would win, so a target's name must be unique within
                // its case; only the wrecks of the crowd share one, and they are never the target.
                for (auto* o : made) {
                    if (o->Name() == *c.target) expected = o;
                }
                ASSERT_NE(expected, nullptr);
                EXPECT_EQ(g->CurrentTarget(), expected->Place().Position());
                EXPECT_EQ(g->CurrentFireRate(), 2.0f);
            } else {
                EXPECT_EQ(g->CurrentFireRate(), 0.25f) << "no attack, the cannons keep what they had";
            }
        }
        // Destroyed at once, as no step follows that could clear them later; a ship left over
        // would be found first by the next case's query.
        for (auto* o : made) kv::DestroyNow(*o);
    }
}

TEST_F(CombatControllerTest, ComingIntoCombatAndLeavingItFlipsTheFlag) {
    Health& foe = combat_test::AddShip(w, "Foe", {0, 0, 5}, *health);
    foe.SetCurrentHealth(50);
    CombatController controller = Controller({.range = 12});
    controller.OnUpdate(ship->Place());
    EXPECT_FALSE(controller.IsOutOfCombat());
    // 30 is well beyond the range of 12 while the foe still has its 50 health, so distance alone
    // ends the fight here.
    foe.Place().SetPosition({0, 0, 30});
    controller.OnUpdate(ship->Place());
    EXPECT_TRUE(controller.IsOutOfCombat());
    foe.Place().SetPosition({0, 0, 5});
    // Back at 5 the foe is in range again, so only its health can keep the controller out of
    // combat. Health below zero counts as sunk just as zero does.
    foe.SetCurrentHealth(-3);
    controller.OnUpdate(ship->Place());
    EXPECT_TRUE(controller.IsOutOfCombat()) << "a sunk ship ends the fight";
}

TEST_F(CombatControllerTest, ACriticalHitRoundsHalvesToEven) {
    struct Case {
        float damage, multiplier, chance;
        float handed;
    };
    // A tie goes to the even neighbour: 3 x 1.5 = 4.5 gives 4 and 5 x 1.5 = 7.5 gives 8, where
    // rounding halves up would give 5 and 8. A multiplier of 1 shows that a critical rounds even
    // when it adds nothing, so 12.5 becomes 12 and 0.4 becomes 0.
    const Case cases[] = {
        {3, 1.5f, 100, 4},      // 4.5
        {5, 1.5f, 100, 8},      // 7.5
        {12.5f, 1.5f, 0, 12.5f},  // no critical: handed on unrounded
        {12.5f, 1, 100, 12},    // 12.5
        {7, 2, 100, 14},
        {0.4f, 1, 100, 0},
    };
    Health& foe = combat_test::AddShip(w, "Foe", {0, 0, 5}, *health);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " x " << c.multiplier << " at " << c.chance << "%");
        CombatController controller =
            Controller({.damage = c.damage, .critMultiplier = c.multiplier, .critChance = c.chance});
        // Chances of 0 and 100 leave nothing to luck, so all 50 rolls must hand on the same
        // damage; one stray roll would show at either end.
        for (int roll = 0; roll < 50; ++roll) {
            controller.Attack(foe);
            EXPECT_FALSE(controller.IsOutOfCombat());
            for (Cannon* g : guns) {
                EXPECT_TRUE(g->TargetFound());
                EXPECT_EQ(g->Damage(), c.handed);
            }
        }
    }
}

TEST_F(CombatControllerTest, CriticalChanceIsAPercentOfRolls) {
    Health& foe = combat_test::AddShip(w, "Foe", {0, 0, 5}, *health);
    struct Case {
        float chance;
        int lo, hi;  // criticals out of 2000 rolls
    };
    // At 10 percent 200 criticals are expected from 2000 rolls, with a standard deviation of about
    // 13, so 140 to 260 is a wide band. The ends are exact: 0 never gives a critical and 100
    // always does.
    for (const Case& c : {Case{0, 0, 0}, Case{10, 140, 260}, Case{100, 2000, 2000}}) {
        SCOPED_TRACE(c.chance);
        CombatController controller = Controller({.damage = 10, .critMultiplier = 2, .critChance = c.chance});
        int crits = 0;
        for (int i = 0; i < 2000; ++i) {
            controller.Attack(foe);
            // 10 x 2 = 20 marks a critical and a plain hit hands on 10, so the first cannon's
            // damage tells which way the roll went.
            crits += guns[0]->Damage() == 20 ? 1 : 0;
        }
        EXPECT_GE(crits, c.lo);
        EXPECT_LE(crits, c.hi);
    }
}

TEST_F(CombatControllerTest, EveryCannonAimsAtTheTargetsPositionOfTheMoment) {
    Health& foe = combat_test::AddShip(w, "Foe", {3, 0, 7}, *health);
    // The ship is turned so that a target given in the ship's own space would differ from the
    // world position checked below.
    ship->Place().SetEulerAngles({0, 60, 0});
    CombatController controller = Controller({.damage = 6, .fireRate = 1.5f});
    controller.Attack(foe);
    // Moved only after the attack: the cannons must hold the point copied at that moment and not
    // follow the ship.
    foe.Place().SetPosition({-4, 0, 9});
    for (Cannon* g : guns) {
        EXPECT_TRUE(kv::Vec3::Distance(g->CurrentTarget(), {3, 0, 7}) < 1e-5f) << g->CurrentTarget();
        EXPECT_EQ(g->CurrentFireRate(), 1.5f);
        EXPECT_EQ(g->Damage(), 6.0f);
    }
    // A cannon lost with part of the ship drops out; the other still gets the next attack.
    kv::DestroyNow(guns[0]->Owner());
    controller.Attack(foe);
    // The foe's new place proves that the second attack reached this cannon. guns[0] now points at
    // a destroyed cannon and must not be read.
    EXPECT_EQ(guns[1]->CurrentTarget(), Vec3(-4, 0, 9));
}

// A controller attacking a target that stands still gives its cannons nothing new after the first frame;
// they must still stand exactly as cannons given the order every frame do, through shots, a moving
// target, another controller's order to one of them, and the controller's end.
TEST(CombatControllerOrders, CannonsStandAsIfGivenTheOrderEveryFrame) {
    kv::test::TestWorld w;
    combat_test::BallPool balls(w, {}, 32);
    // Enough health that no ball of the run can sink the foe and so change what the controller
    // does.
    const auto health = combat_test::MakeHealthData(1000000);
    const auto data = combat_test::MakeCombatData({.damage = 5, .fireRate = 3});
    Health& foe = combat_test::AddShip(w, "Foe", {0, 0, 8}, *health);
    std::vector<Cannon*> driven, byHand;  // the controller's, and the same by hand
    for (std::vector<Cannon*>* side : {&driven, &byHand}) {
        kv::SceneObject& ship = w.Create("Ship");
        // The two ships stand 40 units apart with their cannons laid out alike. What is compared
        // is the state of the orders, which does not depend on where a cannon stands.
        ship.Place().SetPosition({side == &driven ? -20.0f : 20.0f, 0, 0});
        for (float x : {-1.2f, 1.2f}) {
            kv::SceneObject& gun = w.Create("Cannon", &ship.Place());
            gun.Place().SetLocalPosition({x, 0.5f, 0});
            side->push_back(&gun.AddComponent<Cannon>());
        }
    }
    // Held by pointer so that it can be ended in the middle of the run, while its cannons live on.
    auto controller = std::make_unique<CombatController>();
    SetField(*controller, "combatData", kv::Ref<ShipCombatData>(data.get()));
    SetField(*controller, "cannons", std::vector<kv::Ref<Cannon>>{driven[0], driven[1]});
    const auto otherData = combat_test::MakeCombatData({.damage = 9, .fireRate = 3});
    // This second controller shares one cannon with the first and differs only in damage, 9
    // against 5, so a stale order shows in Damage alone.
    CombatController other;
    SetField(other, "combatData", kv::Ref<ShipCombatData>(otherData.get()));
    SetField(other, "cannons", std::vector<kv::Ref<Cannon>>{driven[0]});
    int compared = 0, shots = 0;
    for (int f = 0; f < 240; ++f) {
        // The foe slides from x = 0 to 2.9 during frames 90 to 119 and stands still before and
        // after, so both a changing and an unchanging aim are covered.
        if (f >= 90 && f < 120) foe.Place().SetPosition({static_cast<float>(f - 90) * 0.1f, 0, 8});
        const Vec3 point = foe.Place().Position();
        if (controller) {
            controller->Attack(foe);
            // These numbers repeat the controller's data by hand: rate 3 and damage 5. Change one
            // and the other must follow, or the two sides differ from the first frame.
            for (Cannon* c : byHand) c->StartShooting(point, 3, 5);
        }
        if (f == 150) {  // another's order to one cannon; the first gives its own again from the next frame
            // Comes after the controller's own attack, so the 9 is what stands at the end of this
            // frame. In frame 151 the first controller must write its 5 again although its own
            // target, rate and damage have not changed.
            other.Attack(foe);
            byHand[0]->StartShooting(point, 3, 9);
        }
        // From here neither side gets orders. The cannons use up what they still hold, and a shot
        // must not reach back to the controller that is gone.
        if (f == 180) controller.reset();
        w.Step();
        for (size_t i = 0; i < driven.size(); ++i) {
            const Cannon& a = *driven[i];
            const Cannon& b = *byHand[i];
            ASSERT_EQ(a.CanShoot(), b.CanShoot()) << "cannon " << i << " frame " << f;
            ASSERT_EQ(a.TargetFound(), b.TargetFound()) << "cannon " << i << " frame " << f;
            // Compared bit for bit, so even a rounding difference in the aim counts.
            ASSERT_TRUE(kv::SameBits(a.CurrentTarget(), b.CurrentTarget())) << "cannon " << i << " frame " << f;
            ASSERT_EQ(a.CurrentFireRate(), b.CurrentFireRate()) << "cannon " << i << " frame " << f;
            ASSERT_EQ(a.Damage(), b.Damage()) << "cannon " << i << " frame " << f;
            ++compared;
        }
        // Counts the frames that end with the first cannon holding no target, not the balls fired.
        shots += driven[0]->TargetFound() ? 0 : 1;
    }
    // 240 frames of two cannon pairs; a smaller number would mean that the comparison was skipped
    // somewhere.
    EXPECT_EQ(compared, 480);
    EXPECT_GT(shots, 10) << "the cannons fired through the run, so their orders were used up and given again";
}

// A controller whose cannons are set anew after it gave orders, then goes, leaves no cannon that would tell
// it of a later shot: the cannons it gave orders to forget it.
TEST(CombatControllerOrders, ACannonOutlivesTheControllerThatGaveItsOrder) {
    kv::test::TestWorld w;
    combat_test::BallPool balls(w, {}, 8);
    const auto health = combat_test::MakeHealthData(1000000);
    const auto data = combat_test::MakeCombatData({.damage = 5, .fireRate = 3});
    Health& foe = combat_test::AddShip(w, "Foe", {0, 0, 8}, *health);
    kv::SceneObject& ship = w.Create("Ship");
    Cannon& first = w.Create("First", &ship.Place()).AddComponent<Cannon>();
    Cannon& second = w.Create("Second", &ship.Place()).AddComponent<Cannon>();
    auto controller = std::make_unique<CombatController>();
    SetField(*controller, "combatData", kv::Ref<ShipCombatData>(data.get()));
    // The field is written directly and the first cannon still holds its order. From the next
    // attack on the controller lists only the second, so at its end it must also release a cannon
    // no longer in its list.
    SetField(*controller, "cannons", std::vector<kv::Ref<Cannon>>{first});
    controller->Attack(foe);
    SetField(*controller, "cannons", std::vector<kv::Ref<Cannon>>{second});
    controller->Attack(foe);
    controller.reset();
    w.Step(60);  // both shoot once their intervals open: neither may reach the controller
    // A target no longer held means the order was used up during the steps, so both cannons did
    // act after the controller was gone.
    EXPECT_FALSE(first.TargetFound());
    EXPECT_FALSE(second.TargetFound());
    // The cannon is still fit for use: it takes a new order given by hand.
    first.StartShooting({1, 0, 1}, 3, 5);
    EXPECT_TRUE(first.TargetFound());
}

TEST(CombatPlayerController, GivesEveryActiveCannonOfTheShipItsTargetLayers) {
    kv::test::TestWorld w;
    auto original = kv::SceneObject::CreateDetached("Player");
    auto& pcc = original->AddComponent<GameCore::Combat::PlayerCombatController>();
    // The layers are set on the original before it is copied, so the spawned player must carry
    // them over and hand them to its own cannons.
    SetField(pcc.CombatController(), "layerMask", kv::Layers::Mask({"Enemy", "Obstacle"}));
    kv::SceneObject& deck = original->CreateChild("Deck");
    deck.AddComponent<Cannon>();
    deck.CreateChild("Bow").AddComponent<Cannon>();
    kv::SceneObject& stowed = original->CreateChild("Stowed");
    stowed.AddComponent<Cannon>();
    // Switched off before the spawn, so the copy starts with this cannon inactive and it must be
    // passed over.
    stowed.SetActive(false);
    original->AddComponent<Cannon>();

    // No step follows the spawn, so the cannons must be gathered and given their layers while the
    // copy is made.
    kv::SceneObject& player = kv::Spawn(*original);
    auto* spawned = player.GetComponent<GameCore::Combat::PlayerCombatController>();
    ASSERT_NE(spawned, nullptr);
    std::vector<std::string> names;
    for (Cannon* c : spawned->Cannons()) {
        names.push_back(c->Owner().Name());
        EXPECT_EQ(c->DamagableLayer(), kv::Layers::Mask({"Enemy", "Obstacle"}));
    }
    // The order is that of the hierarchy, parent before child, and not that of adding: the
    // player's own cannon was added last and comes first.
    EXPECT_EQ(names, (std::vector<std::string>{"Player", "Deck", "Bow"}));
    // The stowed cannon exists in the copy but keeps an empty mask, so being left out of the list
    // also means being left without layers.
    EXPECT_EQ(player.FindChild("Stowed")->GetComponent<Cannon>()->DamagableLayer(), kv::LayerBits{});
}

}  // namespace
