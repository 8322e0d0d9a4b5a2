// The texts a level scene lays out (the tutorials' hints) are single lines stacked at fixed places: one
// that wrapped would run into the line below it. Every one fits its own width, which the interface keeps
// on any phone since it scales by the tighter side of the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/render/font_atlas.h"
#include "game/game_session.h"

namespace GameCore {
namespace {

using nlohmann::json;

const json* FindComponent(const json& object, const char* type) {
    if (!object.contains("components")) return nullptr;
    for (const json& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

void CheckTexts(const json& objects, const std::string& scene, int& checked) {
    const kv::FontAtlas& font = kv::FontAtlas::Shared();
    for (const json& o : objects) {
        const json* text = FindComponent(o, "UiText");
        const json* rect = FindComponent(o, "UiRect");
        if (text && rect) {
            const json tf = text->value("fields", json::object());
            const json rf = rect->value("fields", json::object());
            const bool stretched = rf.contains("anchorMin") && rf.contains("anchorMax") &&
                                   rf["anchorMin"][0] != rf["anchorMax"][0];
            if (!stretched && tf.contains("text")) {
                const float width = rf.contains("size") ? rf["size"][0].get<float>() : 100.0f;
                const float px = tf.value("fontSize", 36.0f);
                const bool bold = tf.value("bold", false);
                const std::string s = tf["text"].get<std::string>();
                EXPECT_EQ(font.WrapLines(s, px, bold, width).size(), font.WrapLines(s, px, bold, 0).size())
                    << scene << ": \"" << s << "\" is " << font.MeasureLine(s, px, bold) << " wide in a rect of "
                    << width;
                ++checked;
            }
        }
        if (o.contains("children")) CheckTexts(o["children"], scene, checked);
    }
}

TEST(SceneTextFit, EveryTextOfTheShippedScenesFitsOnItsLines) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GameSession::DefaultAssetsFolder() / "scenes")) {
        if (entry.path().string().find(".scene.json") == std::string::npos) continue;
        std::ifstream file(entry.path());
        const json scene = json::parse(file);
        CheckTexts(scene["objects"], entry.path().filename().string(), checked);
    }
    EXPECT_GE(checked, 10) << "the tutorials' hint lines";
}

}  // namespace
}  // namespace GameCore
