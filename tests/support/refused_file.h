#pragma once
// A data file that must be refused: load it as the game would (a data asset under data/, a template
// under templates/) and keep the refusal, so that a table of bad files reads one row a file.
//
//   const auto refusal = kv::test::RefusalOf(db, "data/Dash.asset.json");
//   ASSERT_TRUE(refusal) << "loaded";
//   EXPECT_EQ(refusal->field, "repeatRate") << refusal->message;

#include <optional>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/asset_error.h"

namespace kv::test {

struct Refusal {
    std::string file, objectPath, field;
    std::string message;  // the whole text, as the player or the author reads it
};

/// The refusal of `path`, or nullopt when it loaded.
inline std::optional<Refusal> RefusalOf(AssetDatabase& db, const std::string& path) {
    try {
        if (path.rfind("data/", 0) == 0) db.LoadAsset(path);
        else db.LoadTemplate(path);
    } catch (const AssetError& e) {
        return Refusal{e.File(), e.ObjectPath(), e.Field(), e.what()};
    }
    return std::nullopt;
}

}  // namespace kv::test
