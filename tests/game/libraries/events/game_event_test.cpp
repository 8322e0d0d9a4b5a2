// Event assets: every kind of listener reaches the asset's event, the shot record arrives as a copy per
// listener, and the assets load by name from data files and are shared by their users.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "game/libraries/events/game_event.h"
#include "game/libraries/events/game_event_action.h"
#include "game/libraries/events/game_event_float.h"
#include "game/libraries/events/game_event_int.h"
#include "game/libraries/events/game_event_placement.h"
#include "game/libraries/events/game_event_scene_object.h"
#include "game/libraries/events/game_event_shot_arg.h"
#include "game/libraries/events/game_event_string.h"
#include "game/libraries/events/game_event_vec3.h"
#include "game/libraries/register.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace {

using namespace DataAssetEvents;
using kv::Vec3;

// A shared journal: each listener appends its own mark, so one comparison with an expected vector
// checks who was called, in which order, how often and with what value. It sits at namespace scope
// because the free functions below have no object to write into.
std::vector<std::string> calls;

void FreeListener() { calls.push_back("free"); }
void FreeIntListener(int v) { calls.push_back("free " + std::to_string(v)); }

// The name tells two objects with the same method apart in the journal. The const and non-const
// pairs are there because a member pointer to a const method has a different type, so each form of
// AddListener and RemoveListener must accept it.
struct Counter {
    std::string name;
    void OnRaised() { calls.push_back(name); }
    void OnRaisedConst() const { calls.push_back(name + " const"); }
    void OnInt(int v) { calls.push_back(name + " " + std::to_string(v)); }
    void OnIntConst(int v) const { calls.push_back(name + " const " + std::to_string(v)); }
};

class EventsListenerKinds : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so no entry survives from the test
    // before. Within a test the journal has to be cleared by hand between phases.
    EventsListenerKinds() { calls.clear(); }
    kv::test::TestWorld w;
};

TEST_F(EventsListenerKinds, RaiseWithoutListenersDoesNothing) {
    GameEvent plain;
    GameEventInt number;
    GameEventShotArg shot;
    plain.Raise();
    number.Raise(3);
    shot.Raise(OnShotEventArg({1, 2, 3}, 4, true));

    // Removing what was never added leaves the asset usable.
    Counter a{"a"};
    // Neither remove finds a match. The same pair is then added and must be heard exactly once,
    // which shows that the early remove left nothing behind that would cancel a later add.
    plain.RemoveListener(&a, &Counter::OnRaised);
    number.RemoveListener(&FreeIntListener);
    plain.AddListener(&a, &Counter::OnRaised);
    plain.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(EventsListenerKinds, EveryKindIsCalledInOrderAndRemovedByItsOwnIdentity) {
    GameEvent plain;
    Counter a{"a"}, b{"b"};
    // Being const, this object can be registered only with const methods.
    const Counter c{"c"};
    plain.AddListener(&a, &Counter::OnRaised);
    plain.AddListener(&c, &Counter::OnRaisedConst);
    plain.AddListener(&FreeListener);
    // A lambda cannot be named a second time, so the id returned here is the only handle for
    // removing it. The other kinds are removed by repeating the object and method, or the
    // function, they were added with.
    const kv::SubscriptionId lambda = plain.AddListener([] { calls.push_back("lambda"); });
    plain.AddListener(&b, &Counter::OnRaised);
    plain.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c const", "free", "lambda", "b"}));

    // Same method of another object, and another method of the same object, are other listeners.
    calls.clear();
    plain.RemoveListener(&a, &Counter::OnRaised);
    plain.RemoveListener(&c, &Counter::OnRaisedConst);
    plain.RemoveListener(&FreeListener);
    plain.RemoveListener(lambda);
    plain.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    GameEventInt number;
    number.AddListener(&a, &Counter::OnInt);
    number.AddListener(&c, &Counter::OnIntConst);
    number.AddListener(&FreeIntListener);
    const kv::SubscriptionId numberLambda =
        number.AddListener([](int v) { calls.push_back("lambda " + std::to_string(v)); });
    calls.clear();
    number.Raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a 7", "c const 7", "free 7", "lambda 7"}));
    number.RemoveListener(&a, &Counter::OnInt);
    number.RemoveListener(&c, &Counter::OnIntConst);
    number.RemoveListener(&FreeIntListener);
    number.RemoveListener(numberLambda);
    calls.clear();
    // By now each of the four kinds has been removed in its own way, so this raise goes through a
    // list that was filled and emptied again, not one that was never used.
    number.Raise(8);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsListenerKinds, TwiceAddedRunsTwiceAndOneRemoveTakesOneAway) {
    GameEventFloat value;
    struct Sum {
        float total = 0;
        void Add(float v) { total += v; }
    } sum;
    // Adding the same pair again is not merged. With both entries 1.5 is added twice, giving 3.0;
    // after one remove 1.0 is added once, giving 4.0. Removing both would leave 3.0, and removing
    // none would give 5.0.
    value.AddListener(&sum, &Sum::Add);
    value.AddListener(&sum, &Sum::Add);
    value.Raise(1.5f);
    EXPECT_FLOAT_EQ(sum.total, 3.0f);
    value.RemoveListener(&sum, &Sum::Add);
    value.Raise(1.0f);
    EXPECT_FLOAT_EQ(sum.total, 4.0f);
}

struct SelfRemover {
    GameEventVec3* asset = nullptr;
    int heard = 0;
    void OnShot(Vec3) {
        ++heard;
        // The list is changed while Raise is still going through it, so Raise must not depend on
        // that list staying as it was.
        asset->RemoveListener(this, &SelfRemover::OnShot);
    }
};

TEST_F(EventsListenerKinds, ListenerRemovingItselfIsCalledInThatRaiseOnly) {
    GameEventVec3 asset;
    SelfRemover first{&asset};
    int laterHeard = 0;
    asset.AddListener(&first, &SelfRemover::OnShot);
    // Added after the self-remover on purpose: if the removal shifted the list being walked, this
    // listener would be the one skipped, and its count would stay 0 after the first raise.
    asset.AddListener([&](Vec3) { ++laterHeard; });
    asset.Raise({1, 0, 0});
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(laterHeard, 1);  // the raise in progress keeps its own list
    asset.Raise({2, 0, 0});
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(laterHeard, 2);
}

TEST_F(EventsListenerKinds, TwoListenersOfOnePositionAssetGetTheIdenticalPosition) {
    GameEventVec3 asset;
    std::vector<Vec3> heard;
    asset.AddListener([&](Vec3 p) { heard.push_back(p); });
    asset.AddListener([&](Vec3 p) { heard.push_back(p); });
    const Vec3 landing{12.25f, -0.5f, 3.125f};
    asset.Raise(landing);
    // Stops the test here on a wrong count, since the loop below would pass without checking
    // anything if nothing had been heard.
    ASSERT_EQ(heard.size(), 2u);
    for (const Vec3& p : heard) {
        EXPECT_EQ(p.x, landing.x);
        EXPECT_EQ(p.y, landing.y);
        EXPECT_EQ(p.z, landing.z);
    }
}

struct ShotTamperer {
    std::vector<OnShotEventArg> heard;
    void OnShot(OnShotEventArg arg) {
        // Recorded before the parameter is spoiled. If the listeners shared one record, the second
        // would store position 0, damage -1 and a flipped isPlayer in place of 4, 0.5, -2, 17.5
        // and true.
        heard.push_back(arg);
        arg.SetShootpos({0, 0, 0});
        arg.SetDamage(-1);
        arg.isPlayer = !arg.isPlayer;
    }
};

TEST_F(EventsListenerKinds, ShotRecordArrivesWholeAndEachListenerGetsItsOwnCopy) {
    GameEventShotArg asset;
    ShotTamperer first, second;
    asset.AddListener(&first, &ShotTamperer::OnShot);
    asset.AddListener(&second, &ShotTamperer::OnShot);
    const OnShotEventArg hit({4, 0.5f, -2}, 17.5f, true);
    asset.Raise(hit);

    for (const ShotTamperer* l : {&first, &second}) {
        ASSERT_EQ(l->heard.size(), 1u);
        EXPECT_EQ(l->heard[0].shootpos(), Vec3(4, 0.5f, -2));
        EXPECT_EQ(l->heard[0].damage(), 17.5f);
        EXPECT_TRUE(l->heard[0].isPlayer);
    }
    EXPECT_EQ(hit.damage(), 17.5f);
}

TEST_F(EventsListenerKinds, ReferenceKindsReachListenersAsTheRaisersOwnObjects) {
    GameEventString text;
    const std::string* seenText = nullptr;
    // Keeps the address, not the text, so a copy with equal content would fail the check below.
    // The pointer stays valid because the message outlives the raise.
    text.AddListener([&](const std::string& s) { seenText = &s; });
    const std::string message = "Level 3";
    text.Raise(message);
    EXPECT_EQ(seenText, &message);

    GameEventSceneObject objectEvent;
    GameEventPlacement placementEvent;
    kv::SceneObject& ship = w.Create("Ship");
    kv::SceneObject* seenObject = nullptr;
    kv::Placement* seenPlacement = nullptr;
    objectEvent.AddListener([&](kv::SceneObject* o) { seenObject = o; });
    placementEvent.AddListener([&](kv::Placement* p) { seenPlacement = p; });
    objectEvent.Raise(&ship);
    placementEvent.Raise(&ship.Place());
    EXPECT_EQ(seenObject, &ship);
    EXPECT_EQ(seenPlacement, &ship.Place());

    // The callback passed is the raiser's; the listener may run it.
    GameEventAction action;
    int ran = 0;
    // The callback runs inside Raise, so the counter is already 1 when Raise returns.
    action.AddListener([](const std::function<void()>& callback) { callback(); });
    action.Raise([&] { ++ran; });
    EXPECT_EQ(ran, 1);
}

// --- components listening to assets loaded from data files ----------------------------------------

class ShotListenerProbe : public kv::Component {
    KV_COMPONENT(ShotListenerProbe)
public:
    // The field's name here is the key that the scene file uses under "fields"; the two must stay
    // the same for the asset to be bound.
    static void Describe(kv::Schema<ShotListenerProbe>& s) { s.Field("onShotEvent", &ShotListenerProbe::onShotEvent); }

    kv::Ref<GameEventVec3> onShotEvent;
    std::vector<Vec3> heard;

    // The reference is used without a null check, so the asset must be bound before the component
    // is enabled. OnDisable removes the same object and method pair; without that, each new
    // enabling would add another entry and a raise would be heard twice.
    void OnEnable() override { onShotEvent->AddListener(this, &ShotListenerProbe::OnShot); }
    void OnDisable() override { onShotEvent->RemoveListener(this, &ShotListenerProbe::OnShot); }

private:
    void OnShot(Vec3 position) { heard.push_back(position); }
};

class EventsAssets : public ::testing::Test {
protected:
    EventsAssets() : db(folder.Path()) {
        db.MakeCurrent();
        // Data files name their class as a string, so types are registered before a test loads
        // anything. The probe is defined in this test and needs its own registration.
        RegisterLibraryTypes();
        kv::TypeRegistry::Register<ShotListenerProbe>();
    }
    // Must stay declared before the database: members are constructed in declaration order, and
    // the database takes the folder's path.
    kv::test::TempFolder folder;
    kv::AssetDatabase db;
};

TEST_F(EventsAssets, EveryConcreteClassLoadsFromAFileByItsName) {
    // This list is kept by hand, so a new event class is not covered until its name is added.
    const std::vector<std::string> names = {
        "GameEvent",    "GameEventAction", "GameEventColor",  "GameEventFloat",     "GameEventSceneObject",
        "GameEventInt", "GameEventMaterial", "GameEventQuat", "GameEventString",    "GameEventPlacement",
        "GameEventVec2", "GameEventVec3",  "GameEventShotArg"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The file holds nothing but its type, for example {"type": "GameEventInt"} in
        // data/GameEventInt.asset.json, so each class must load without any other field.
        folder.Write("data/" + name + ".asset.json", R"({"type": ")" + name + R"("})");
        kv::DataAsset& asset = db.LoadAsset("data/" + name + ".asset.json");
        EXPECT_EQ(std::string(asset.Type().name), name);
        EXPECT_EQ(asset.Name(), name);
    }
    // The type's name alone would not prove which C++ class was made; the cast does.
    EXPECT_NE(dynamic_cast<GameEventShotArg*>(&db.LoadAsset("data/GameEventShotArg.asset.json")), nullptr);
}

TEST_F(EventsAssets, TwoUsersOfOneFileShareTheAssetAndHearEachRaise) {
    folder.Write("data/OnShot.asset.json", R"({"type": "GameEventVec3"})");
    folder.Write("scenes/Harbour.scene.json", R"({"objects": [
        {"name": "Explosions", "components": [{"type": "ShotListenerProbe",
                                               "fields": {"onShotEvent": "data/OnShot.asset.json"}}]},
        {"name": "Haptics", "components": [{"type": "ShotListenerProbe",
                                            "fields": {"onShotEvent": "data/OnShot.asset.json"}}]}]})");
    kv::test::TestWorld w;
    w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Harbour.scene.json"));
    // The roots come in the order of the file's "objects" array: 0 is Explosions, 1 is Haptics.
    auto* explosions = w.scene->Root(0).GetComponent<ShotListenerProbe>();
    auto* haptics = w.scene->Root(1).GetComponent<ShotListenerProbe>();
    // Checked first because two unbound references would also compare equal.
    ASSERT_NE(explosions->onShotEvent.Get(), nullptr);
    ASSERT_EQ(explosions->onShotEvent.Get(), haptics->onShotEvent.Get());
    // Loading the path again must give the instance the scene already uses, otherwise the raises
    // below would reach nobody.
    GameEventVec3& asset = db.Load<GameEventVec3>("data/OnShot.asset.json");
    EXPECT_EQ(&asset, explosions->onShotEvent.Get());

    asset.Raise({1, 2, 3});
    EXPECT_EQ(explosions->heard, (std::vector<Vec3>{{1, 2, 3}}));
    EXPECT_EQ(haptics->heard, (std::vector<Vec3>{{1, 2, 3}}));

    // A disabled listener has left the shared list; enabled again, it is there once.
    w.scene->Root(1).SetActive(false);
    asset.Raise({4, 5, 6});
    w.scene->Root(1).SetActive(true);
    asset.Raise({7, 8, 9});
    EXPECT_EQ(explosions->heard.size(), 3u);
    // The raise of 4, 5, 6 is missing because the object was off. A leftover or doubled
    // subscription would show 7, 8, 9 twice.
    EXPECT_EQ(haptics->heard, (std::vector<Vec3>{{1, 2, 3}, {7, 8, 9}}));
}

}  // namespace
