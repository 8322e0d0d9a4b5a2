// korvessa-check: loads every scene of the build list with what it reaches, without playing, and prints
// every problem as "file: object: field: what". Exit 1 when there is any, 2 for a bad command line.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line/command_line.h"
#include "engine/core/log.h"
#include "game/game_session.h"
#include "game/tools/level_checker.h"
#include "game/tools/level_map.h"

int main(int argc, char** argv) {
    std::filesystem::path assets = GameCore::GameSession::DefaultAssetsFolder();
    std::string buildList = "build_list.json";
    std::filesystem::path mapDir;
    CommandLine::Parser p("korvessa-check",
                          "Loads every scene of the build list with what it reaches, without playing, and prints every "
                          "problem as \"file: object: field: what\". Exit 1 when there is any, 2 for a bad command line.");
    p.Path("--assets", assets, "DIR", "the assets folder");
    p.Text("--build-list", buildList, "FILE", "the build list, relative to the assets folder");
    p.Folder("--map", mapDir,
             "instead of checking, draw each playable level from above into the folder, as <level>.png: the sea, its bound, rocks "
             "and islands, the navigation surface, the player's start, each enemy's kind, level, route and range, "
             "the pickups");
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) return *code;
    // The checker's own findings are the output; the loader's chatter would only repeat them.
    kv::Log::SetStderrLevel(kv::LogLevel::Error);
    if (!mapDir.empty()) {
        const auto maps = GameCore::Tools::WriteLevelMaps(assets, buildList, mapDir);
        for (const auto& problem : maps.problems) std::printf("%s\n", problem.Text().c_str());
        std::fprintf(stderr, "korvessa-check: %zu map%s written into %s\n", maps.written.size(),
                     maps.written.size() == 1 ? "" : "s", mapDir.string().c_str());
        return maps.problems.empty() ? 0 : 1;
    }
    const auto problems = GameCore::Tools::CheckLevels(assets, buildList);
    for (const auto& problem : problems) std::printf("%s\n", problem.Text().c_str());
    if (problems.empty()) {
        std::fprintf(stderr, "korvessa-check: %s: no problems\n", assets.string().c_str());
        return 0;
    }
    std::fprintf(stderr, "korvessa-check: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}
