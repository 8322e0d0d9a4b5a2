#pragma once
// The korvessa-save program's work: shows a save file as readable JSON, and writes a save file from JSON
// exactly as the game does. Kept apart from its command line (app/korvessa_save.cpp) so that it runs under
// test with string streams.

#include <ostream>
#include <string>

namespace QuenlowGames::SaveSystem {

class SaveTool {
public:
    static constexpr int kOk = 0;
    static constexpr int kFileError = 1;  // a file could not be read, parsed or written
    static constexpr int kBadTarget = 2;  // the save file named is something a save cannot replace

    /// Members the file lacks are shown as 0, with a warning on `err`.
    static int Decode(const std::string& saveFile, std::ostream& out, std::ostream& err);
    /// The JSON must be an object with exactly the record's members; the save file is replaced in one step.
    /// A target that is not a regular file or absent (a folder, a FIFO, a device) is refused with kBadTarget
    /// and left as it is; a symbolic link is followed, as the game follows it.
    static int Encode(const std::string& jsonFile, const std::string& saveFile, std::ostream& err);
};

}  // namespace QuenlowGames::SaveSystem
