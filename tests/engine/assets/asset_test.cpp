// Data assets, templates and scenes read from JSON: references, overrides, sharing and errors.

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/field_reader.h"
#include "engine/core/type_registry.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
// Exercises the asset database from JSON text to live objects, using small types whose Describe
// functions map JSON field names to members. The fixture registers those types and writes one data
// asset and one template to a temporary folder; the tests add scenes, build them into detached
// roots and, where they need a running world, attach those. Two kinds of sharing run through the
// tests: data assets are one object for all their users, while a template is copied for each place
// that uses it. The later tests cover error messages, expansion limits and forgetting what was
// loaded.
enum class Mood { Calm, Angry };
}
// Used at global scope with the full name, which is why the namespace is closed before it. The
// names follow the order of the enumerators; they are what the JSON must spell and what the error
// for a bad value lists.
KV_ENUM_NAMES(kv::test::Mood, "Calm", "Angry")

namespace kv::test {
namespace {

// A plain struct that is neither asset nor component: it is read in place as an element of a list.
// The fixture's second waypoint gives no wait, so a field may be left out.
struct Checkpoint {
    Vec3 point;
    float wait = 0;
    static void Describe(Schema<Checkpoint>& s) {
        s.Field("point", &Checkpoint::point);
        s.Field("wait", &Checkpoint::wait);
    }
};

// The data asset of these tests, with one field for each shape worth reading: numbers, a reference
// to another asset, a list of structs and a colour.
class ShipData : public DataAsset {
    KV_DATA_ASSET(ShipData)
public:
    float damage = 1;
    int maxHealth = 100;
    // Written in JSON as the path of another asset file. Two assets may name each other here.
    Ref<ShipData> fallback;
    std::vector<Checkpoint> route;
    // Written as hex digits for red, green, blue and alpha: "#FF000080" gives red 1 and alpha
    // 0x80, which is 128 / 255 or about 0.5.
    Rgba colour;
    static void Describe(Schema<ShipData>& s) {
        s.Field("damage", &ShipData::damage);
        s.Field("maxHealth", &ShipData::maxHealth);
        s.Field("fallback", &ShipData::fallback);
        s.Field("route", &ShipData::route);
        s.Field("colour", &ShipData::colour);
    }
};

class Gun : public Component {
    KV_COMPONENT(Gun)
public:
    float range = 5;
    // Written as a list of layer names, each turned into a bit through the layer lookup:
    // ["Player"] is layer 1, so the value equals LayerBits::Of(1).
    LayerBits targets;
    Ref<SceneObject> muzzle;
    Mood mood = Mood::Calm;
    // Written as a list of keys that start with time and value, and a key may carry two more
    // numbers. The fixture's [[0, 1], [1, 2, 1, 1]] evaluates to 1 at time 0 and to 2 at time 1.
    Curve pace;
    static void Describe(Schema<Gun>& s) {
        s.Field("range", &Gun::range);
        s.Field("targets", &Gun::targets);
        s.Field("muzzle", &Gun::muzzle);
        s.Field("mood", &Gun::mood);
        s.Field("pace", &Gun::pace);
    }
};

// Holds each form a reference can take in JSON: a path for a data asset, {"ref": id} for something
// in the same file, and {"template": path} for a template. The member's type decides what the
// reference resolves to.
class Ship : public Component {
    KV_COMPONENT(Ship)
public:
    Ref<ShipData> data;
    Ref<Gun> gun;
    std::vector<Ref<Gun>> guns;
    Ref<SceneObject> spawnTemplate;
    // The JSON names only the template file; since the member wants a Ship, it resolves to that
    // component on the template's root, not to the root object as spawnTemplate does.
    Ref<Ship> shipTemplate;
    int level = 1;
    static void Describe(Schema<Ship>& s) {
        s.Field("data", &Ship::data);
        s.Field("gun", &Ship::gun);
        s.Field("guns", &Ship::guns);
        s.Field("spawnTemplate", &Ship::spawnTemplate);
        s.Field("shipTemplate", &Ship::shipTemplate);
        s.Field("level", &Ship::level);
    }
};

// Stands in for the game's layers so that the tests need no layer file. A negative result marks an
// unknown name, which the loader reports as an error.
int TestLayers(std::string_view name) {
    if (name == "Default") return 0;
    if (name == "Player") return 1;
    if (name == "Enemy") return 2;
    return -1;
}

// The types and the layer lookup are set up before any test loads a file, since components, assets
// and layers are found by name while reading.
class AssetTest : public ::testing::Test {
protected:
    AssetTest() : db(folder.Path()) {
        db.MakeCurrent();
        TypeRegistry::Register<ShipData>();
        TypeRegistry::Register<Gun>();
        TypeRegistry::Register<Ship>();
        TypeRegistry::Register<Recorder>();
        SetLayerNameLookup(&TestLayers);
        folder.Write("data/EnemyData.asset.json", R"({"type": "ShipData", "fields": {"damage": 2.5, "maxHealth": 40,
            "route": [{"point": [1, 0, 2], "wait": 0.5}, {"point": [3, 0, 4]}], "colour": "#FF000080"}})");
        // The root's Ship refers to "gun" before the object carrying that id appears, so
        // references can only be resolved once the whole tree has been read. The null in guns is a
        // valid empty entry and keeps its place in the list.
        folder.Write("templates/Enemy.template.json", R"({"root": {
            "name": "Enemy", "layer": "Enemy",
            "components": [{"type": "Ship", "fields": {"data": "data/EnemyData.asset.json", "gun": {"ref": "gun"},
                                                        "guns": [{"ref": "gun"}, null]}}],
            "children": [
              {"name": "Hull", "id": "hull", "position": [0, 1, 0], "children": [
                {"name": "Gun", "components": [{"type": "Gun", "id": "gun", "fields": {
                   "range": 7, "targets": ["Player"], "muzzle": {"ref": "muzzle"}, "mood": "Angry",
                   "pace": [[0, 1], [1, 2, 1, 1]]}}],
                 "children": [{"name": "Muzzle", "id": "muzzle", "position": [0, 0, 1.5]}]}
              ]}
            ]}})");
    }

    void WriteScene(const std::string& path, const std::string& text) { folder.Write(path, text); }

    // Must stay above db: members are built in this order, and db is constructed from the folder's
    // path.
    TempFolder folder;
    AssetDatabase db;
};

TEST_F(AssetTest, TemplateInstanceWithOverridesAndReferencesRemappedIntoTheCopy) {
    // Override keys are object paths below the instance's root, with "" for the root itself, then
    // the component type, then the field. From outside, an id inside the instance is reached
    // through the instance's own id, as in "e1/gun".
    WriteScene("scenes/Level.scene.json", R"({"objects": [
        {"template": "templates/Enemy.template.json", "id": "e1", "name": "Enemy 1", "position": [5, 0, 5],
         "overrides": {"": {"Ship": {"level": 3}}, "Hull/Gun": {"Gun": {"range": 9}}}},
        {"name": "Spawner", "components": [{"type": "Ship", "fields": {
            "gun": {"ref": "e1/gun"}, "spawnTemplate": {"template": "templates/Enemy.template.json"},
            "shipTemplate": {"template": "templates/Enemy.template.json"}}}]}
    ]})");
    TestWorld w;
    w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Level.scene.json"));
    ASSERT_EQ(w.scene->RootCount(), 2u);
    SceneObject& enemy = w.scene->Root(0);
    EXPECT_EQ(enemy.Name(), "Enemy 1");
    // The scene sets no layer for this instance, so the template's "Enemy" stands, which is layer
    // 2.
    EXPECT_EQ(enemy.Layer(), 2);
    EXPECT_EQ(enemy.Place().Position(), Vec3(5, 0, 5));
    Ship* ship = enemy.GetComponent<Ship>();
    Gun* gun = enemy.Child(0).Child(0).GetComponent<Gun>();
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(ship->level, 3);
    EXPECT_EQ(gun->range, 9.0f);
    EXPECT_EQ(ship->gun.Get(), gun);  // the instance's own gun, not the template's
    EXPECT_EQ(gun->muzzle.Get(), &enemy.Child(0).Child(0).Child(0));
    ASSERT_EQ(ship->guns.size(), 2u);
    EXPECT_EQ(ship->guns[0].Get(), gun);
    EXPECT_EQ(ship->guns[1].Get(), nullptr);
    EXPECT_EQ(gun->targets, LayerBits::Of(1));
    EXPECT_EQ(gun->mood, Mood::Angry);
    EXPECT_FLOAT_EQ(gun->pace.Evaluate(0), 1.0f);
    EXPECT_FLOAT_EQ(gun->pace.Evaluate(1), 2.0f);
    EXPECT_EQ(ship->data->route.size(), 2u);
    EXPECT_EQ(ship->data->route[0].point, Vec3(1, 0, 2));
    EXPECT_EQ(ship->data->colour, Rgba(1, 0, 0, 128.0f / 255.0f));

    // The template keeps its authored values; references to it point at the template itself.
    const TemplateAsset& tmpl = db.LoadTemplate("templates/Enemy.template.json");
    Ship* spawner = w.scene->Root(1).GetComponent<Ship>();
    EXPECT_EQ(spawner->gun.Get(), gun);
    EXPECT_EQ(spawner->spawnTemplate.Get(), tmpl.root.get());
    EXPECT_TRUE(spawner->spawnTemplate->IsTemplate());
    EXPECT_EQ(spawner->shipTemplate.Get(), tmpl.root->GetComponent<Ship>());  // a component of the template
    // Still 7, although the instance in the scene reads 9: an override is applied to the copy
    // alone.
    EXPECT_EQ(tmpl.root->Child(0).Child(0).GetComponent<Gun>()->range, 7.0f);

    // A copy spawned from the template refers to its own parts.
    SceneObject& copy = w.runtime.Spawn(*spawner->spawnTemplate);
    Ship* copied = copy.GetComponent<Ship>();
    EXPECT_EQ(copied->gun.Get(), copy.Child(0).Child(0).GetComponent<Gun>());
    EXPECT_EQ(copied->data.Get(), ship->data.Get());  // data assets are shared, not copied
}

TEST_F(AssetTest, DataAssetsAreSharedAndRunTimeChangesSeenByEveryUser) {
    WriteScene("scenes/Two.scene.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Ship", "fields": {"data": "data/EnemyData.asset.json"}}]},
        {"name": "B", "components": [{"type": "Ship", "fields": {"data": "data/EnemyData.asset.json"}}]}]})");
    TestWorld w;
    w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/Two.scene.json"));
    Ship* a = w.scene->Root(0).GetComponent<Ship>();
    Ship* b = w.scene->Root(1).GetComponent<Ship>();
    ASSERT_EQ(a->data.Get(), b->data.Get());
    a->data->damage = 10.2f;  // an upgrade raises the player's data in place
    EXPECT_EQ(b->data->damage, 10.2f);
    // The path is normalised before the lookup. Keyed by its raw text,
    // "data/./EnemyData.asset.json" would load a second asset with the file's 2.5 instead of the
    // raised 10.2.
    EXPECT_EQ(db.Load<ShipData>("data/./EnemyData.asset.json").damage, 10.2f);
    EXPECT_EQ(a->data->Name(), "EnemyData");
}

TEST_F(AssetTest, AssetsMayReferToEachOther) {
    folder.Write("data/A.asset.json", R"({"type": "ShipData", "fields": {"fallback": "data/B.asset.json"}})");
    folder.Write("data/B.asset.json", R"({"type": "ShipData", "fields": {"fallback": "data/A.asset.json"}})");
    // Loading A needs B, and B needs A again. The reference back has to end at the very A being
    // loaded; starting another load for it would never finish.
    auto& a = db.Load<ShipData>("data/A.asset.json");
    ASSERT_TRUE(a.fallback);
    EXPECT_EQ(a.fallback->fallback.Get(), &a);
}

TEST_F(AssetTest, EachBrokenFileGivesAnErrorNamingFileObjectAndField) {
    struct Case {
        const char* name;
        const char* scene;
        std::vector<std::string> pieces;
    };
    // All cases go through the same scene path and the same database without forgetting anything,
    // so each build must read the scene file anew. Objects are named by their path, as in
    // 'Boat/Gun', and list elements count from 0: in [null, 3] the null is allowed and the error
    // falls on guns[1].
    const Case cases[] = {
        {"missing file", nullptr, {"scenes/Broken.scene.json", "cannot read"}},
        {"bad json", R"({"objects": [)", {"scenes/Broken.scene.json", "not valid JSON"}},
        {"unknown type",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Sail"}]}]})",
         {"scenes/Broken.scene.json", "object 'Boat'", "field 'type'", "unknown component type \"Sail\""}},
        {"unknown field",
         R"({"objects": [{"name": "Boat", "children": [{"name": "Gun", "components": [{"type": "Gun", "fields": {"rnage": 3}}]}]}]})",
         {"scenes/Broken.scene.json", "object 'Boat/Gun'", "field 'rnage'", "unknown field of Gun"}},
        {"wrong type",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Gun", "fields": {"range": "far"}}]}]})",
         {"object 'Boat'", "field 'range'", "expected a number"}},
        {"dangling id",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Ship", "fields": {"gun": {"ref": "nope"}}}]}]})",
         {"object 'Boat'", "field 'gun'", "no object or component with id \"nope\""}},
        {"wrong reference type",
         R"({"objects": [{"name": "Boat", "id": "boat", "components": [{"type": "Ship", "fields": {"gun": {"ref": "boat"}}}]}]})",
         {"field 'gun'", "has no component of the referenced type"}},
        {"unknown layer", R"({"objects": [{"name": "Boat", "layer": "Sky"}]})",
         {"object 'Boat'", "field 'layer'", "unknown layer \"Sky\""}},
        {"duplicate id", R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
         {"object 'B'", "field 'id'", "used twice"}},
        {"missing asset",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Ship", "fields": {"data": "data/Nope.asset.json"}}]}]})",
         {"data/Nope.asset.json", "cannot read"}},
        {"bad enum value",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Gun", "fields": {"mood": "Sleepy"}}]}]})",
         {"field 'mood'", "unknown value \"Sleepy\"", "Calm, Angry"}},
        {"list element",
         R"({"objects": [{"name": "Boat", "components": [{"type": "Ship", "fields": {"guns": [null, 3]}}]}]})",
         {"field 'guns[1]'", "expected a reference"}},
        {"override of a missing child",
         R"({"objects": [{"template": "templates/Enemy.template.json", "overrides": {"Deck": {"Gun": {}}}}]})",
         {"object 'Enemy/Deck'", "field 'overrides'", "no object \"Deck\""}},
        {"unknown key", R"({"objects": [{"name": "Boat", "colour": 3}]})", {"object 'Boat'", "field 'colour'", "unknown key"}},
        {"path outside the assets", R"({"objects": [{"template": "../secret.template.json"}]})",
         {"../secret.template.json", "inside the assets folder"}},
    };
    for (const auto& c : cases) {
        // A null scene means the file must not exist. Removing a file that is not there is no
        // error, so the case also works when it comes first.
        if (c.scene) WriteScene("scenes/Broken.scene.json", c.scene);
        else std::filesystem::remove(folder.Path() / "scenes/Broken.scene.json");
        try {
            db.BuildScene("scenes/Broken.scene.json");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AssetError& e) {
            std::string m = e.what();
            for (const auto& p : c.pieces) EXPECT_NE(m.find(p), std::string::npos) << c.name << ": " << m;
        }
    }
}

TEST_F(AssetTest, TemplateThatContainsItselfIsReported) {
    // Unlike data assets, which may refer to each other in a circle, a template is expanded in
    // place, so one that holds itself would have no end.
    folder.Write("templates/Loop.template.json", R"({"root": {"name": "Loop", "children": [
        {"template": "templates/Loop.template.json"}]}})");
    try {
        db.LoadTemplate("templates/Loop.template.json");
        ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("needs itself"), std::string::npos) << e.what();
    }
}

// Small files that each place the next ten times describe millions of objects: a file is refused once
// what it expands to passes a limit, naming it and the chain of templates, before the copies are made.
TEST_F(AssetTest, TemplatesThatMultiplyPastALimitAreRefusedNamingTheChain) {
    // Each leaf is weighted so that its own limit is reached first. With 8 components a leaf,
    // 50000 is reached at 6250 leaves, when there are only about 6950 objects. With 25 curve keys
    // a leaf, counting a key as one entry, 200000 is reached at 8000 leaves and about 8900
    // objects. Both stay under the 10000 objects that the bare leaf runs into.
    const struct {
        const char* what;
        std::string leaf;  // the root object of the innermost template
        std::string limit;
    } cases[] = {
        {"objects", R"({"name": "Leaf"})", "more than 10000 objects"},
        {"components", R"({"name": "Leaf", "components": [{"type": "Recorder"}, {"type": "Recorder"}, {"type": "Recorder"},
            {"type": "Recorder"}, {"type": "Recorder"}, {"type": "Recorder"}, {"type": "Recorder"}, {"type": "Recorder"}]})",
         "more than 50000 components"},
        {"list entries", R"({"name": "Leaf", "components": [{"type": "Gun", "fields": {"pace": [[0, 1], [1, 2], [2, 3], [3, 4],
            [4, 5], [5, 6], [6, 7], [7, 8], [8, 9], [9, 10], [10, 11], [11, 12], [12, 13], [13, 14], [14, 15], [15, 16],
            [16, 17], [17, 18], [18, 19], [19, 20], [20, 21], [21, 22], [22, 23], [23, 24], [24, 25]]}}]})",
         "more than 200000 list entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A database of its own for each case, so that nothing loaded by an earlier case plays a
        // part.
        AssetDatabase fresh(folder.Path());
        folder.Write(std::string("templates/") + c.what + "/T0.template.json", "{\"root\": " + c.leaf + "}");
        // Each level places the one below ten times, so T1 holds 10 leaves, T2 holds 100 and T6
        // holds 1000000, all from seven small files.
        for (int k = 1; k <= 6; ++k) {
            std::string children;
            for (int i = 0; i < 10; ++i) {
                children += std::string(i ? ", " : "") + "{\"template\": \"templates/" + c.what + "/T" + std::to_string(k - 1) + ".template.json\"}";
            }
            folder.Write(std::string("templates/") + c.what + "/T" + std::to_string(k) + ".template.json",
                         "{\"root\": {\"name\": \"T" + std::to_string(k) + "\", \"children\": [" + children + "]}}");
        }
        WriteScene("scenes/Fleet.scene.json", std::string(R"({"objects": [{"template": "templates/)") + c.what + R"(/T6.template.json"}]})");
        try {
            fresh.BuildScene("scenes/Fleet.scene.json");
            ADD_FAILURE() << "built a million objects";
        } catch (const AssetError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.limit), std::string::npos) << m;
            // The chain starts at the scene that was asked for and continues with the outermost
            // template, so a reader can follow it down to the file that multiplies.
            EXPECT_NE(m.find("scenes/Fleet.scene.json -> templates/" + std::string(c.what) + "/T6.template.json"), std::string::npos) << m;
        }
    }
    // The shipped levels are far below: a few hundred objects, a thousand components and list entries.
    WriteScene("scenes/Fleet.scene.json", R"({"objects": [{"template": "templates/objects/T3.template.json"}]})");
    AssetDatabase fresh(folder.Path());
    // T3 expands to 1 + 10 + 100 + 1000 = 1111 objects, well under the limit, so it builds. The
    // size is 1 because the result lists only the scene's roots.
    EXPECT_EQ(fresh.BuildScene("scenes/Fleet.scene.json").size(), 1u);
}

TEST_F(AssetTest, BrokenDataAssetIsNotKeptHalfRead) {
    // The fraction is refused because maxHealth is an int. The damage beside it is valid, so a
    // failed load could leave a partly filled asset behind.
    folder.Write("data/Bad.asset.json", R"({"type": "ShipData", "fields": {"damage": 3, "maxHealth": 1.5}})");
    EXPECT_THROW(db.LoadAsset("data/Bad.asset.json"), AssetError);
    folder.Write("data/Bad.asset.json", R"({"type": "ShipData", "fields": {"damage": 3, "maxHealth": 15}})");
    // Succeeds without ForgetLoaded, which shows that the failed load left no entry under this
    // path; a kept one would be returned in place of the corrected file.
    EXPECT_EQ(db.Load<ShipData>("data/Bad.asset.json").maxHealth, 15);
    EXPECT_THROW(db.Load<ShipData>("templates/Enemy.template.json"), AssetError);
}

// What a live reload rests on: the files read are listed (a missing one too), and once the database forgets
// what it loaded the next loads read the files as they are now, while objects holding the old assets keep
// them.
TEST_F(AssetTest, ForgettingWhatWasLoadedReadsTheFilesAgainAndKeepsTheOldOnesAlive) {
    WriteScene("scenes/One.scene.json", R"({"objects": [{"template": "templates/Enemy.template.json"},
        {"name": "Lost", "components": [{"type": "Ship", "fields": {"data": "data/Missing.asset.json"}}]}]})");
    EXPECT_THROW(db.BuildScene("scenes/One.scene.json"), AssetError);
    // The list is in alphabetical order, not in the order of reading, and includes files reached
    // indirectly: EnemyData is named only by the template. The missing file matters to a reload
    // because creating it may be what mends the scene.
    EXPECT_EQ(db.FilesRead(), (std::vector<std::string>{"data/EnemyData.asset.json", "data/Missing.asset.json",
                                                         "scenes/One.scene.json", "templates/Enemy.template.json"}));
    WriteScene("scenes/One.scene.json", R"({"objects": [{"template": "templates/Enemy.template.json"}]})");
    TestWorld w;
    w.runtime.AttachRoots(*w.scene, db.BuildScene("scenes/One.scene.json"));
    Ship* old = w.scene->Root(0).GetComponent<Ship>();
    ASSERT_TRUE(old->data);
    EXPECT_EQ(old->data->damage, 2.5f);

    folder.Write("data/EnemyData.asset.json", R"({"type": "ShipData", "fields": {"damage": 4}})");
    EXPECT_EQ(db.Load<ShipData>("data/EnemyData.asset.json").damage, 2.5f) << "kept until forgotten";
    db.ForgetLoaded();
    EXPECT_TRUE(db.FilesRead().empty());
    // The scene reaches the data only through the template, so seeing 4 here needs the template to
    // be forgotten too; a kept one would still refer to the old asset with 2.5.
    auto fresh = db.BuildScene("scenes/One.scene.json");
    EXPECT_EQ(fresh[0]->GetComponent<Ship>()->data->damage, 4);
    ASSERT_TRUE(old->data) << "the old asset lives on for the objects that hold it";
    EXPECT_EQ(old->data->damage, 2.5f);
    // The scene, the template and its data. The missing asset is no longer counted, because the
    // list was emptied and the rewritten scene does not mention it.
    EXPECT_EQ(db.FilesRead().size(), 3u);
}

}  // namespace
}  // namespace kv::test
