// korvessa-save: read and write the game's save file (see docs/save-file.md).

#include <iostream>
#include <string>
#include <vector>

#include "game/save_system/save_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return QuenlowGames::SaveSystem::SaveTool::Run(args, std::cout, std::cerr);
}
