// korvessa-save: read and write the game's save file (see docs/save-file.md).

#include <iostream>
#include <string>

#include "app/command_line/command_line.h"
#include "game/save_system/save_tool.h"

// Declares the two subcommands, lets Parse fill the strings and hands the chosen one to SaveTool,
// whose result becomes the exit code.
int main(int argc, char** argv) {
    using QuenlowGames::SaveSystem::SaveTool;
    CommandLine::Parser p("korvessa-save", "Reads and writes the game's save file.");
    // The options added below keep references to these strings and write to them during Parse, so
    // they must stay in scope until then.
    std::string saveFile, jsonFile, target;
    CLI::App* decode = p.App().add_subcommand("decode", "print the progress record of SAVE_FILE as JSON");
    // required() applies only when its own subcommand is given, so decode never asks for
    // JSON_FILE.
    decode->add_option("SAVE_FILE", saveFile, "the save file")->required();
    CLI::App* encode = p.App().add_subcommand(
        "encode", "write SAVE_FILE from JSON_FILE, an object holding every member of the record, exactly as the game does");
    encode->add_option("JSON_FILE", jsonFile, "the record as JSON")->required();
    encode->add_option("SAVE_FILE", target, "the save file to replace")->required();
    p.App().require_subcommand(0, 1);
    if (auto code = p.Parse(argc, argv, std::cout, std::cerr)) return *code;
    if (decode->parsed()) return SaveTool::Decode(saveFile, std::cout, std::cerr);
    return SaveTool::Encode(jsonFile, target, std::cerr);
}
