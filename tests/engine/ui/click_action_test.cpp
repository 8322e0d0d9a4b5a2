// Authored click actions: a button's data names a target, a method the target's type offers to data and
// its argument. Names are checked when the file is read; a click calls them in order, before onClick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/ui/ui_button.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

/// Notes every call it gets; offers one method of each argument kind.
class Tally : public Component {
    KV_COMPONENT(Tally)
public:
    // Static, so the calls of every tally and of the test's own onClick listener land in one list,
    // in the order they ran. It also outlives a test, which is why the fixture empties it.
    inline static std::vector<std::string> calls;
    void Add(int n) { calls.push_back(Owner().Name() + ".Add(" + std::to_string(n) + ")"); }
    // std::to_string writes six decimals, so 2.5 becomes "2.500000" and its first four characters
    // are "2.50".
    void Scale(float f) { calls.push_back("Scale(" + std::to_string(f).substr(0, 4) + ")"); }
    void Say(const std::string& s) { calls.push_back("Say(" + s + ")"); }
    void Ping() { calls.push_back("Ping"); }
};

/// A component that offers nothing, placed before the tally on its object.
class Plain : public Component {
    KV_COMPONENT(Plain)
};

// Each test writes its own scene or template into a temporary folder, loads it through an
// AssetDatabase and reads the outcome from Tally::calls or from the text of the load error.
class ClickActionTest : public ::testing::Test {
protected:
    ClickActionTest() {
        RegisterEngineTypes();
        TypeRegistry::Register<Tally>();
        TypeRegistry::Register<Plain>();
        // The checker returns an empty string to accept an argument and the reason to refuse it.
        // Loading runs it, so -5 is refused before any click, with "Add: must be 0 or more".
        TypeRegistry::RegisterMethod<Tally>("Add", &Tally::Add,
                                            [](int n) { return n < 0 ? std::string("must be 0 or more") : std::string(); });
        TypeRegistry::RegisterMethod<Tally>("Scale", &Tally::Scale);
        TypeRegistry::RegisterMethod<Tally>("Say", &Tally::Say);
        TypeRegistry::RegisterMethod<Tally>("Ping", &Tally::Ping);
        Tally::calls.clear();
    }

    /// A scene with a tally object "Purse" and a button whose clickActions are `actions`.
    std::vector<std::unique_ptr<SceneObject>> Build(const std::string& actions) {
        // `actions` is pasted in as it stands, so it must be a whole JSON array. Plain comes
        // before Tally, so an action that names the object "purse" has to be matched past the
        // first component.
        files.Write("scenes/S.scene.json", R"({"objects": [
          {"name": "Purse", "id": "purse", "components": [{"type": "Plain"}, {"type": "Tally", "id": "tally"}]},
          {"name": "Button", "components": [{"type": "UiButton", "id": "button", "fields": {"clickActions": )" + actions + R"(}}]}]})");
        db = std::make_unique<AssetDatabase>(files.Path());
        db->MakeCurrent();
        return db->BuildScene("scenes/S.scene.json");
    }
    // Only AssetError is caught; any other exception fails the test. "(loaded)" contains none of
    // the expected pieces, so a bad scene that loads fails its case.
    std::string LoadError(const std::string& actions) {
        try {
            Build(actions);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "(loaded)";
    }

    // Members are destroyed in reverse order: the world first, then the database and the folder
    // last, so the files outlast both.
    TempFolder files;
    std::unique_ptr<AssetDatabase> db;
    TestWorld world;
};

// The refs name the component in the first and last action and the object in the two between; both
// must reach the tally. Ping takes no argument, so its 7 has no effect.
TEST_F(ClickActionTest, AClickCallsEachActionInOrderWithItsArgumentBeforeOnClick) {
    world.runtime.AttachRoots(*world.scene, Build(R"([
        {"target": {"ref": "tally"}, "method": "Add", "intArgument": 150},
        {"target": {"ref": "purse"}, "method": "Scale", "floatArgument": 2.5},
        {"target": {"ref": "purse"}, "method": "Say", "stringArgument": "ahoy"},
        {"target": {"ref": "tally"}, "method": "Ping", "intArgument": 7}])"));
    world.Step();
    auto* button = world.runtime.FindFirst<UiButton>();
    button->onClick.Subscribe([] { Tally::calls.push_back("onClick"); });
    button->Click();
    EXPECT_EQ(Tally::calls, (std::vector<std::string>{"Purse.Add(150)", "Scale(2.50)", "Say(ahoy)", "Ping", "onClick"}));
}

TEST_F(ClickActionTest, ASpawnedCopyCallsItsOwnTarget) {
    files.Write("templates/Till.template.json", R"({"root": {"name": "Till", "children": [
        {"name": "Purse", "id": "purse", "components": [{"type": "Tally"}]},
        {"name": "Button", "components": [{"type": "UiButton", "fields": {"clickActions": [
            {"target": {"ref": "purse"}, "method": "Add", "intArgument": 3}]}}]}]}})");
    db = std::make_unique<AssetDatabase>(files.Path());
    db->MakeCurrent();
    SceneObject& copy = world.runtime.Spawn(*db->LoadTemplate("templates/Till.template.json").root);
    // Renaming after the spawn tells the two purses apart: the template's keeps the name "Purse",
    // so a call that still went to it would be noted as "Purse.Add(3)".
    copy.FindChild("Purse")->SetName("CopyPurse");
    copy.FindChild("Button")->GetComponent<UiButton>()->Click();
    EXPECT_EQ(Tally::calls, (std::vector<std::string>{"CopyPurse.Add(3)"}));
}

TEST_F(ClickActionTest, BadNamesAndArgumentsAreRefusedAtLoadNamingFileObjectAndField) {
    struct Case {
        const char* actions;
        std::vector<std::string> pieces;
    };
    // Every piece must occur somewhere in the one error text. The third case has a good first
    // action, so the index in clickActions[1] shows that the second is the one reported.
    const std::vector<Case> cases = {
        {R"([{"method": "Add"}])", {"scenes/S.scene.json", "object 'Button'", "field 'clickActions[0].target'", "needs a target"}},
        {R"([{"target": {"ref": "tally"}, "method": "Ad"}])",
         {"object 'Button'", "field 'clickActions[0].method'", "no method \"Ad\"", "it offers: Add, Scale, Say, Ping"}},
        {R"([{"target": {"ref": "purse"}, "method": "Add"}, {"target": {"ref": "purse"}, "method": "Spend"}])",
         {"field 'clickActions[1].method'", "'Purse' offers no method \"Spend\""}},
        {R"([{"target": {"ref": "tally"}, "method": "Add", "intArgument": -5}])",
         {"field 'clickActions[0].intArgument'", "Add: must be 0 or more"}},
        {R"([{"target": {"ref": "nowhere"}, "method": "Add"}])", {"field 'clickActions[0].target'", "no object or component with id \"nowhere\""}},
        {R"([{"target": {"ref": "tally"}, "method": "Add", "intArgument": 1.5}])", {"field 'clickActions[0].intArgument'", "whole number"}},
    };
    for (const auto& c : cases) {
        std::string error = LoadError(c.actions);
        for (const auto& piece : c.pieces) EXPECT_NE(error.find(piece), std::string::npos) << c.actions << "\n  " << error;
    }
}

}  // namespace
}  // namespace kv::test
