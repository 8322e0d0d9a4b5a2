// korvessa-check: loads every scene of the build list with what it reaches, without playing, and prints
// every problem as "file: object: field: what". Exit 1 when there is any, 2 for a bad command line.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/game_session.h"
#include "game/tools/level_checker.h"

namespace {
const char* kUsage = "usage: korvessa-check [--assets DIR] [--build-list FILE]\n";
}

int main(int argc, char** argv) {
    std::filesystem::path assets = GameCore::GameSession::DefaultAssetsFolder();
    std::string buildList = "build_list.json";
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if ((a == "--assets" || a == "--build-list") && i + 1 < args.size()) {
            if (a == "--assets") assets = args[++i];
            else buildList = args[++i];
            continue;
        }
        std::cerr << "korvessa-check: " << (a.rfind("--", 0) == 0 && i + 1 >= args.size() ? a + " needs a value" : "unknown option " + a)
                  << "\n" << kUsage;
        return 2;
    }
    // The checker's own findings are the output; the loader's chatter would only repeat them.
    kv::Log::SetStderrLevel(kv::LogLevel::Error);
    const auto problems = GameCore::Tools::CheckLevels(assets, buildList);
    for (const auto& p : problems) std::printf("%s\n", p.Text().c_str());
    if (problems.empty()) {
        std::fprintf(stderr, "korvessa-check: %s: no problems\n", assets.string().c_str());
        return 0;
    }
    std::fprintf(stderr, "korvessa-check: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
    return 1;
}
