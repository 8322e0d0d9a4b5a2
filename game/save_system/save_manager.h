#pragma once
// The one progress record of the process and its file. Other code reads and changes the record in place
// through Data(); the file is read only by Init and written only by SaveLocal.

#include <string>

#include "engine/events/event.h"
#include "game/save_system/saved_data.h"

namespace QuenlowGames::SaveSystem {

class SaveManager {
public:
    /// Empty until first needed, then PersistentData::Folder() / "data.qnl"; a path set earlier is kept.
    static inline std::string savePath;
    /// Raised at the beginning of every SaveLocal; subscribers may still change the record.
    static inline kv::Event<> OnSave;

    /// The record itself (named Data, as SavedData is the record's type): assign fields in place.
    static SavedData& Data() { return savedData; }
    /// savePath, computed on first use.
    static const std::string& SavePath();

    /// Never throws for a bad file: it is logged and moved aside to "data.qnl.corrupt-N" (the next number;
    /// the newest five are kept), and `defaults` taken. A file that cannot be read at all (no permission)
    /// is left where it is: `defaults` are taken and this process never writes over it.
    // Members the file lacks take their values from `defaults`; values outside SavedData::Ranges() are
    // brought into range with one warning. Writes nothing. While the last write of this process has
    // failed, the record is kept as it is and the file is not read.
    static void Init(SavedData defaults);
    /// Raises OnSave, then writes the record. A failed write is logged (once while it keeps failing the
    /// same way); the record stays as it is.
    static void SaveLocal();
    static bool LastWriteFailed();
    /// Why progress is not being kept right now (the file could not be read at start, or the last write
    /// failed), for the player to see; empty while saving works.
    static std::string NotSavingReason();

    static void ResetForTests();

private:
    static SavedData Load(const SavedData& defaults);

    static inline SavedData savedData;
    static inline std::string lastWriteError;  // empty while the last write worked
    static inline std::string unreadable;      // why the file could not be read at start; empty: it could
    static inline bool toldNotSaving = false;
    static inline std::string lastClampWarning;
    static inline SavedData newGame;  // the last Init's defaults: where a statistic below its range restarts
};

}  // namespace QuenlowGames::SaveSystem
