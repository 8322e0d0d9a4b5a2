// The replay file: frames come back exactly as written (time steps, every kind of event, odd positions),
// a file cut anywhere reads up to its last whole frame, and damage is refused, never read as other frames.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/replay_file.h"
#include "engine/input/replay_tap.h"
#include "tests/support/temp_assets.h"
#include "tests/support/test_world.h"

namespace kv::test {
namespace {

using K = InputEvent::Kind;

// Fills the header with values that are easy to damage in storage, such as raw bytes and a seed
// with all 64 bits set.
ReplayHeader Header() {
    ReplayHeader h;
    h.program = "test";
    h.seed = 0xFFFFFFFFFFFFFFFFull;
    // The length is given because the text starts with a null byte, where the constructor from a
    // plain C string would stop.
    h.saveFile = std::string("\0\xff binary \n save", 16);
    h.buildList = "build_list.json";
    h.scenes = {"scenes/Start.scene.json", "scenes/Level01.scene.json"};
    h.assetsFingerprint = "0123456789abcdef";
    h.assetFiles = {{"data/a.asset.json", "00000000000000aa"}, {"scenes/Level01.scene.json", "00000000000000bb"}};
    h.level = "Level01";
    return h;
}

// Every coding path: repeated, microsecond and raw time steps; ids small, negative and huge; positions
// whole, in sixteenths, and neither; the screen size; state checks.
std::vector<ReplayFrame> Frames() {
    std::vector<ReplayFrame> frames;
    // Walked in a cycle of nine while the events below cycle in five. The two share no factor, so
    // 100 frames cover all 45 pairings of time step and event set.
    const double dts[] = {1.0 / 60, 1.0 / 60, 0.016667, 0.016667, 0.033001, 0.0, 0.25, 1e-7, 0.016000};
    for (int i = 0; i < 100; ++i) {
        ReplayFrame f;
        f.dt = dts[i % 9];
        if (i == 0 || i == 50) {
            f.resized = true;
            f.screenSize = {540.0f + static_cast<float>(i), 960.5f};
        }
        if (i % 30 == 0) {
            f.checked = true;
            // Unsigned multiplication wraps, so the larger products stay well defined and use the
            // full 64 bits.
            f.check = 0x1234567890ABCDEFull * static_cast<uint64_t>(i + 1);
        }
        switch (i % 5) {
            // 271.5 and 287.0625 are exact sixteenths: 4344 / 16 and 4593 / 16.
            case 0: f.events = {{K::Down, {270, 288}, -1}, {K::Move, {271.5f, 287.0625f}, -1}}; break;
            case 1: f.events = {{K::Move, {0.1f, -3.3f}, 7}, {K::Up, {1e30f, std::numeric_limits<float>::infinity()}, 7}}; break;
            case 2: f.events = {{K::KeyDown, {}, 1073741906}, {K::KeyUp, {}, 32}, {K::ReleaseAll, {}, 0}}; break;
            // The largest and smallest 64-bit ids. The smallest is written as a subtraction
            // because its digits without the sign do not fit a long long.
            case 3: f.events = {{K::Down, {5, 5}, 9223372036854775807ll}, {K::Up, {5, 5}, -9223372036854775807ll - 1}}; break;
            default: break;
        }
        frames.push_back(f);
    }
    return frames;
}

// Writes the frames to a temporary file and returns its bytes, either properly ended or as they
// stand while the writer is still open.
std::string Written(const std::vector<ReplayFrame>& frames, bool end) {
    TempFolder dir;
    const auto path = dir.Path() / "r.kvr";
    {
        // Lives in an inner block, so in the ended case the writer is gone before the file is read
        // below.
        ReplayWriter w(path, Header());
        for (const auto& f : frames) w.WriteFrame(f);
        if (end) w.End();
        else {
            // Killed: the destructor would end it, so the bytes are taken before it runs.
            std::ifstream in(path, std::ios::binary);
            // The string is built before the writer's destructor runs. This relies on the frames
            // having reached the file by the time WriteFrame returns.
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares bits, not values, so 0.0 and -0.0 differ and a NaN equals its own copy.
bool Same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares the first count frames of want. A caller that passes got's own size asks whether got is
// a prefix of want.
void ExpectFramesEqual(const std::vector<ReplayFrame>& got, const std::vector<ReplayFrame>& want, size_t count) {
    ASSERT_EQ(got.size(), count);
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // Plain equality on purpose: a time step that is merely close would fail.
        EXPECT_EQ(got[i].dt, want[i].dt);
        EXPECT_EQ(got[i].resized, want[i].resized);
        if (want[i].resized) {
            EXPECT_TRUE(Same(got[i].screenSize.y, want[i].screenSize.y));
        }
        EXPECT_EQ(got[i].checked, want[i].checked);
        EXPECT_EQ(got[i].check, want[i].check);
        // Stops here on a mismatch, since the loop below indexes got by want's size.
        ASSERT_EQ(got[i].events.size(), want[i].events.size());
        for (size_t e = 0; e < want[i].events.size(); ++e) {
            EXPECT_EQ(got[i].events[e].kind, want[i].events[e].kind);
            EXPECT_EQ(got[i].events[e].id, want[i].events[e].id);
            EXPECT_TRUE(Same(got[i].events[e].position.x, want[i].events[e].position.x)) << e;
            EXPECT_TRUE(Same(got[i].events[e].position.y, want[i].events[e].position.y)) << e;
        }
    }
}

TEST(ReplayFile, FramesAndTheHeaderComeBackExactly) {
    const auto frames = Frames();
    const Replay r = ParseReplay(Written(frames, true), "r.kvr");
    EXPECT_TRUE(r.ended);
    const ReplayHeader h = Header();
    EXPECT_EQ(r.header.seed, h.seed);
    EXPECT_EQ(r.header.saveFile, h.saveFile);
    EXPECT_EQ(r.header.scenes, h.scenes);
    EXPECT_EQ(r.header.assetFiles, h.assetFiles);
    EXPECT_EQ(r.header.level, h.level);
    ExpectFramesEqual(r.frames, frames, frames.size());
}

TEST(ReplayFile, AFileCutAnywhereReadsUpToItsLastWholeFrame) {
    const auto frames = Frames();
    const std::string whole = Written(frames, false);
    // The length of a file without frames, which is where the header ends.
    const size_t headerEnd = Written({}, false).size();
    size_t last = 0;
    // Cuts inside the header are not tried; the last round passes the whole file and must yield
    // all the frames.
    for (size_t cut = headerEnd; cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        const Replay r = ParseReplay(whole.substr(0, cut), "r.kvr");
        EXPECT_FALSE(r.ended);
        ASSERT_GE(r.frames.size(), last);  // a longer piece never reads fewer frames
        last = r.frames.size();
        ExpectFramesEqual(r.frames, frames, r.frames.size());
    }
    EXPECT_EQ(last, frames.size());
}

// Flips one bit in each byte in turn. The reader may throw or return a shorter run of correct
// frames, but nothing else.
TEST(ReplayFile, ABrokenByteIsRefusedOrReadsAsACutNeverAsOtherFrames) {
    const auto frames = Frames();
    const std::string whole = Written(frames, true);
    const size_t headerEnd = Written({}, false).size();
    for (size_t at = 0; at < whole.size(); ++at) {
        std::string bad = whole;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        SCOPED_TRACE("byte " + std::to_string(at));
        try {
            const Replay r = ParseReplay(bad, "r.kvr");
            // Reading succeeded, so the damage must lie past the header; a damaged header has to
            // be refused.
            ASSERT_GE(at, headerEnd);
            // Even damage in the closing bytes must keep the replay from counting as ended.
            EXPECT_FALSE(r.ended);
            ExpectFramesEqual(r.frames, frames, r.frames.size());
        } catch (const ReplayError& e) {
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the file name.
            EXPECT_EQ(std::string(e.what()).rfind("r.kvr: ", 0), 0u) << e.what();
        }
    }
}

TEST(ReplayFile, RefusalsNameTheFileAndTheField) {
    const std::string good = Written(Frames(), true);
    std::string version = good;
    // Puts 7 where the format number is read, which is the number the message must report.
    version[8] = 7;
    std::string header = good;
    // Changes a byte inside the header and leaves its stored checksum alone.
    header[20] = '#';
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } rows[] = {
        {"not a replay", "{\"event\":\"level_end\"}", "r.kvr: start: not a replay"},
        {"another format", version, "r.kvr: version: recorded in replay format 7; this game plays format 2"},
        {"a broken header", header, "r.kvr: header: its checksum does not match"},
        {"bytes after the end", good + "x", "r.kvr: end: 1 bytes follow the end"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            ParseReplay(row.bytes, "r.kvr");
            // Reached only if the parse did not throw.
            ADD_FAILURE() << "read";
        } catch (const ReplayError& e) {
            // Compares the beginning only, so a message may go on with more detail.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
    }
    // A file that cannot be found is reported with the same exception type as a damaged one.
    EXPECT_THROW(ReadReplay("/nonexistent/r.kvr"), ReplayError);
}

// The two taps: what the recorder writes from a runtime's frames, the player feeds to another runtime,
// which then samples the same input and passes the same state checks.
TEST(ReplayTap, ARecordedRuntimeIsFedTheSameInputOnPlayback) {
    TempFolder dir;
    const auto path = dir.Path() / "r.kvr";
    // Pointer positions by run: index 0 while recording, index 1 while playing back.
    std::vector<std::vector<Vec2>> seen(2);
    // The order matters: the first run writes the file that the second reads. The recorder and its
    // writer die at the end of the first round, before ReadReplay opens the path.
    for (int run = 0; run < 2; ++run) {
        TestWorld world;
        auto& input = world.runtime.GetService<InputSystem>();
        std::unique_ptr<ReplayRecorder> recorder;
        std::unique_ptr<ReplayPlayer> player;
        if (run == 0) {
            recorder = std::make_unique<ReplayRecorder>(std::make_unique<ReplayWriter>(path, Header()));
            // The input system gets a plain pointer while the unique_ptr keeps ownership, so the
            // tap must be taken off before the recorder dies.
            input.SetTap(recorder.get());
        } else {
            player = std::make_unique<ReplayPlayer>(ReadReplay(path));
            input.SetTap(player.get());
        }
        for (int frame = 0; frame < 70; ++frame) {
            // Seven different steps from 0.01 to 0.016 while recording; playback has to take them
            // from the player, and does so before running the frame.
            const double dt = run == 0 ? 0.01 + 0.001 * (frame % 7) : player->NextDt();
            if (run == 0) {
                if (frame == 3) input.FeedTouchDown(4, {100, 200});
                if (frame > 3 && frame < 40) input.FeedTouchMove(4, {100.0f + static_cast<float>(frame), 200.25f});
                if (frame == 40) input.FeedTouchUp(4, {140, 201});
                // Done in the recording run only, so the width of 300 checked after playback can
                // have come from the file alone.
                if (frame == 50) input.SetScreenSize({300, 600});
            } else {
                input.FeedTouchDown(9, {1, 1});  // ignored: only the recording plays
            }
            world.runtime.Frame(dt);
            seen[run].push_back(input.PointerPosition());
        }
        if (player) {
            // Both runs last 70 frames, so the player must have used up the recording exactly
            // here.
            EXPECT_TRUE(player->Done());
            // An empty text means that no state check differed from the recorded one.
            EXPECT_EQ(player->Divergence(), "");
            EXPECT_EQ(input.ScreenSize().x, 300);
        }
        // Recorder and player are destroyed before the world, as they were declared after it, so
        // the input system must let go of them first.
        input.SetTap(nullptr);
    }
    // A touch at (1, 1) that got past the player would show up here as a different position.
    EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
}  // namespace kv::test
