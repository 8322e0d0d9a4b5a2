// The assets' fingerprint: the same files give the same one wherever they lie; any change to a file that
// play reads gives another; pictures and the benchmark's sea leave it alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/assets/assets_fingerprint.h"
#include "tests/support/temp_assets.h"

namespace kv {
namespace {

void Fill(const test::TempFolder& f) {
    f.Write("build_list.json", R"({"scenes": ["scenes/A.scene.json"]})");
    f.Write("scenes/A.scene.json", R"({"objects": []})");
    f.Write("data/ship.asset.json", R"({"type": "X", "fields": {}})");
    f.Write("sprites/icon.png", "not really a picture");
}

TEST(AssetsFingerprint, FollowsThePlayFilesAndNothingElse) {
    test::TempFolder a, b;
    Fill(a);
    Fill(b);
    const std::string base = AssetsFingerprint::Of(a.Path());
    EXPECT_EQ(base.size(), 16u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos) << base;
    EXPECT_EQ(AssetsFingerprint::Of(b.Path()), base) << "the folder's own place does not count";

    struct Change {
        const char* what;
        const char* file;
        const char* text;
        bool counts;
    };
    const Change changes[] = {
        {"a scene's byte", "scenes/A.scene.json", R"({"objects": [ ]})", true},
        {"a new data asset", "data/more.asset.json", "{}", true},
        {"a navigation bake", "scenes/A.nav", "KVNAV", true},
        {"a byte of the build list", "build_list.json", R"({"scenes": ["scenes/A.scene.json"]} )", true},
        {"a picture", "sprites/icon.png", "another picture", false},
        {"the benchmark's sea", "bench/sea.scene.json", "{}", false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        test::TempFolder f;
        Fill(f);
        f.Write(c.file, c.text);
        EXPECT_EQ(AssetsFingerprint::Of(f.Path()) != base, c.counts);
    }
    // A file renamed keeps its bytes but not the fingerprint.
    test::TempFolder moved;
    Fill(moved);
    std::filesystem::rename(moved.Path() / "data/ship.asset.json", moved.Path() / "data/boat.asset.json");
    EXPECT_NE(AssetsFingerprint::Of(moved.Path()), base);

    EXPECT_THROW(AssetsFingerprint::Of(a.Path() / "missing"), std::runtime_error);
}

}  // namespace
}  // namespace kv
