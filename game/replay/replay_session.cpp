/*
 * Records a game's input to a file and plays it back so that the same game results. MakeHeader
 * captures what a run depends on: seed, save, scene list and asset hashes. PrepareReplay checks
 * these against the present assets and restores seed and save before a session is built. Recording
 * and Playback each attach themselves as the session's input tap, and AfterFrame has to follow
 * every session frame. Both feed a LevelWatch, so their level and summary lines can be compared.
 */
#include "game/replay/replay_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "engine/assets/asset_database.h"
#include "engine/assets/assets_fingerprint.h"
#include "engine/ui/ui_rect.h"
#include "game/register_types.h"
#include "engine/core/file_reader.h"
#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/scenes/build_list.h"
#include "engine/services/persistent_data.h"

namespace GameCore::Replay {
namespace fs = std::filesystem;

namespace {

// Sixteen digits with leading zeros plus the terminator fill the 17 bytes; the fixed width keeps
// every hash the same length as text.
std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Passing an earlier result as h continues that hash, which is how CombinedFingerprint chains its
// pieces. Recordings store these values, so changing either number makes CheckFits reject the
// existing ones.
uint64_t Fnv(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

std::string ReadAll(const fs::path& path) { return kv::ReadWholeFile(path, kv::AssetFileKind(path)); }

// The interface is laid out and animated after play: its icons fly with eased curves whose last bit a
// browser's maths library may round otherwise than the desktop's, and nothing in play reads where they are.
bool LeaveOutInterface(const kv::SceneObject& o) { return o.GetComponent<kv::UiRect>() != nullptr; }

fs::path AssetsOf(const GameSessionOptions& o) { return o.assets.empty() ? GameSession::DefaultAssetsFolder() : o.assets; }

}  // namespace

std::vector<std::pair<std::string, std::string>> AssetFileHashes(const fs::path& assets) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        // Forward slashes on every platform, so a recording made on one system names its files the
        // same way on another.
        const std::string rel = fs::relative(it->path(), assets).generic_string();
        // The files the assets' fingerprint counts: those that play reads.
        if (!kv::AssetsFingerprint::Counts(rel)) continue;
        files.emplace_back(rel, Hex(Fnv(ReadAll(it->path()))));
    }
    // Directory order is unspecified, and both the list comparison and the combined hash depend on
    // order.
    std::sort(files.begin(), files.end());
    return files;
}

std::string CombinedFingerprint(const std::vector<std::pair<std::string, std::string>>& files) {
    uint64_t h = 1469598103934665603ull;
    for (const auto& [path, hash] : files) {
        h = Fnv(path, h);
        // The zero byte marks where the path ends. The hash after it has a fixed length and needs
        // no mark of its own.
        h = Fnv(std::string_view("\0", 1), h);
        h = Fnv(hash, h);
    }
    return Hex(h);
}

kv::ReplayHeader MakeHeader(const std::string& program, uint64_t seed, const GameSessionOptions& options, const std::string& level) {
    kv::ReplayHeader h;
    h.program = program;
    h.seed = seed;
    // The folder the session will read its save from: the player's own when none is given, which has its
    // name only once the game says it (the header is made before the session).
    if (options.dataFolder.empty()) kv::PersistentData::SetApplicationName(kDataFolderName);
    const fs::path data = options.dataFolder.empty() ? kv::PersistentData::Folder() : options.dataFolder;
    // Copies the save as it is now, so this has to run before the game can write a new one.
    // Without a file saveFile stays empty, and playback then starts without a save.
    if (fs::exists(data / "data.qnl")) h.saveFile = kv::ReadWholeFile(data / "data.qnl", kv::FileKind::Save);
    h.buildList = options.buildList;
    const fs::path assets = AssetsOf(options);
    kv::AssetDatabase db(assets);
    const kv::BuildList list = kv::BuildList::Load(db, options.buildList);
    for (int i = 0; i < list.Count(); ++i) h.scenes.push_back(list.PathOf(i));
    h.assetFiles = AssetFileHashes(assets);
    h.assetsFingerprint = CombinedFingerprint(h.assetFiles);
    h.level = level;
    return h;
}

void CheckFits(const kv::Replay& replay, const fs::path& assets, const std::string& file) {
    const kv::ReplayHeader& h = replay.header;
    const auto here = AssetFileHashes(assets);
    // Both have to match. If the files agree but the stored fingerprint does not, no file can be
    // named and the message speaks of the fingerprint instead.
    if (CombinedFingerprint(here) == h.assetsFingerprint && here == h.assetFiles) return;
    // Name what differs, file by file, so the level designer sees which change it was.
    std::map<std::string, std::string> then(h.assetFiles.begin(), h.assetFiles.end()), now(here.begin(), here.end());
    std::vector<std::string> differences;
    for (const auto& [path, hash] : then) {
        auto it = now.find(path);
        if (it == now.end()) differences.push_back(path + " is gone");
        else if (it->second != hash) differences.push_back(path + " differs from the one it was recorded with");
    }
    for (const auto& [path, hash] : now) {
        if (!then.count(path)) differences.push_back(path + " is new");
    }
    if (differences.empty()) differences.push_back("the fingerprint " + h.assetsFingerprint + " is not theirs");
    std::string what;
    // At most five are named: 8 differences give five names and "and 3 more".
    const size_t shown = std::min<size_t>(differences.size(), 5);
    for (size_t i = 0; i < shown; ++i) what += (i ? "; " : "") + differences[i];
    if (differences.size() > shown) what += "; and " + std::to_string(differences.size() - shown) + " more";
    throw kv::ReplayError(file, "assets", "recorded on other assets than " + assets.string() + ": " + what);
}

std::string ReplaySummaryLine(const Autoplay::RunSummary& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"summary\",\"levels\":%d,\"successes\":%d,\"fails\":%d,\"timeouts\":%d,\"errors\":%d,"
                  "\"frames\":%lld,\"simulatedSeconds\":%.1f}",
                  s.levels, s.successes, s.fails, s.timeouts, s.errors, s.frames, s.simulatedSeconds);
    return line;
}

// Keeps six decimals: 1/60, or 0.0166666..., becomes 0.016667.
double RoundStep(double dt) { return std::round(dt * 1e6) / 1e6; }

namespace {
// The lines as both ends print them: a level's when it is left, the summary at the end.
void Watch(LevelWatch& watch, Autoplay::RunSummary& summary, std::function<void(const std::string&)>& print) {
    // Both are captured by reference: they have to outlive the watch's use of this callback, and a
    // printer that End swaps in takes effect at once. An unfinished level is printed but left out
    // of the summary's counts.
    watch.OnLevelFinished([&summary, &print](const Autoplay::LevelResult& r) {
        if (r.outcome != "unfinished") summary.Count(r);
        if (print) print(Autoplay::LevelEndLine(r));
    });
}
}  // namespace

Recording::Recording(GameSession& session, const kv::ReplayHeader& header, const fs::path& file) :
    session_(session), recorder_(std::make_unique<kv::ReplayWriter>(file, header), LeaveOutInterface), watch_(session) {
    Watch(watch_, summary_, print_);
    session_.Input().SetTap(&recorder_);
}

Recording::~Recording() {
    // The session would otherwise keep a pointer to a destroyed recorder. The session therefore
    // has to outlive the recording.
    session_.Input().SetTap(nullptr);
    recorder_.Writer().End();
}

void Recording::AfterFrame() {
    ++summary_.frames;
    // Unscaled time also runs while a panel has stopped game time, unlike the seconds LevelWatch
    // adds up for a level.
    summary_.simulatedSeconds += session_.Runtime().GetTime().unscaledDeltaTime;
    watch_.AfterFrame();
    // A scene that became active in this frame begins with the next one.
    const uint64_t activations = session_.Scenes().Activations();
    if (activations != activations_ || starts_.empty()) {
        activations_ = activations;
        // The first scene was there from the beginning, so it is entered at frame 0 and second 0
        // although one frame has already been counted.
        starts_.push_back({starts_.empty() ? 0 : recorder_.Frames(), starts_.empty() ? 0 : summary_.simulatedSeconds,
                           session_.CurrentScenePath()});
    }
}

// Marks where showing should begin but keeps all frames, since the game's state at that point only
// comes from playing everything before it. Returns the marked frame.
uint64_t KeepLast(const fs::path& recording, const fs::path& dest, double keepSeconds,
                  const std::vector<SceneStart>& starts, double total) {
    kv::Replay whole = kv::ReadReplay(recording);
    const double from = total - keepSeconds;
    uint64_t show = 0;
    for (const SceneStart& s : starts) {
        // The last start at or before the limit wins, so starts must be in ascending order. With
        // starts at 0, 40 and 95 seconds, a total of 120 and 30 to keep, the limit is 90 and the
        // scene from second 40 is chosen. Keeping more than the total gives frame 0.
        if (s.seconds <= from) show = s.frame;
    }
    show = std::min<uint64_t>(show, whole.frames.size());
    whole.header.showFrom = show;
    kv::ReplayWriter out(dest, whole.header);
    for (const kv::ReplayFrame& f : whole.frames) out.WriteFrame(f);
    out.End();
    return show;
}

void Recording::End(const std::function<void(const std::string&)>& print) {
    if (ended_) return;
    ended_ = true;
    session_.Input().SetTap(nullptr);
    recorder_.Writer().End();
    auto keep = print_;
    // The watch's callback prints through print_, so the swap sends the last level's line to the
    // same place as the summary. The former printer is put back afterwards.
    print_ = print;
    watch_.Finish();
    if (print) print(ReplaySummaryLine(summary_));
    print_ = keep;
}

PreparedReplay PrepareReplay(const fs::path& file, const fs::path& assets, const fs::path& dataFolder) {
    PreparedReplay p;
    p.replay = kv::ReadReplay(file);
    const fs::path root = assets.empty() ? GameSession::DefaultAssetsFolder() : assets;
    // Both this check and the scene check below throw before the data folder is touched, so a
    // recording that does not fit leaves it as it was.
    CheckFits(p.replay, root, file.string());
    const kv::ReplayHeader& h = p.replay.header;
    {
        kv::AssetDatabase db(root);
        const kv::BuildList list = kv::BuildList::Load(db, h.buildList);
        std::vector<std::string> scenes;
        for (int i = 0; i < list.Count(); ++i) scenes.push_back(list.PathOf(i));
        // The order counts as well: the same scenes in another sequence are refused.
        if (scenes != h.scenes) throw kv::ReplayError(file.string(), "scenes", "the build list " + h.buildList + " holds other scenes now");
    }
    fs::create_directories(dataFolder);
    // Removed even when the recording holds no save, or an old one in this folder would give the
    // game a different start.
    fs::remove(dataFolder / "data.qnl");
    if (!h.saveFile.empty()) {
        std::ofstream out(dataFolder / "data.qnl", std::ios::binary);
        out << h.saveFile;
        if (!out) throw kv::ReplayError(file.string(), "saveFile", "cannot be written to " + dataFolder.string());
    }
    // Seeded before the caller builds the session, so random numbers drawn from there on follow
    // the recorded sequence. Drawing any between this call and the session would shift them.
    kv::Random::Seed(h.seed);
    p.options.assets = root;
    p.options.buildList = h.buildList;
    p.options.dataFolder = dataFolder;
    // Loading in the background could finish on a different frame from one run to the next.
    p.options.threadedLoading = false;
    return p;
}

Playback::Playback(GameSession& session, kv::Replay replay, std::string file) :
    session_(session), player_(std::move(replay), LeaveOutInterface), file_(std::move(file)), watch_(session) {
    Watch(watch_, summary_, print_);
    session_.Input().SetTap(&player_);
}

Playback::~Playback() { session_.Input().SetTap(nullptr); }

void Playback::AfterFrame() {
    ++summary_.frames;
    summary_.simulatedSeconds += session_.Runtime().GetTime().unscaledDeltaTime;
    watch_.AfterFrame();
    // Checked after every frame, so playback stops close to where the game first departed from the
    // recording instead of reporting levels from a different game.
    if (!player_.Divergence().empty()) {
        throw kv::ReplayError(file_, "frame " + std::to_string(player_.FramesPlayed()),
                              "the game went elsewhere than it was recorded (" + player_.Divergence() + ")");
    }
}

void Playback::End(const std::function<void(const std::string&)>& print) {
    auto keep = print_;
    print_ = print;
    watch_.Finish();
    if (print) print(ReplaySummaryLine(summary_));
    print_ = keep;
}

int PlayHeadless(const fs::path& file, const fs::path& assets, const std::function<void(const std::string&)>& print,
                 std::string& error) {
    // A random number in the name gives each run its own folder, which keeps the player's own save
    // out of it and lets several runs go side by side.
    const fs::path data = fs::temp_directory_path() / ("korvessa-replay-" + std::to_string(std::random_device{}()));
    // Declared outside the try block, so the session and playback inside it are destroyed before
    // the folder is removed, also when an exception is thrown. A failed removal is ignored.
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup{data};
    try {
        PreparedReplay p = PrepareReplay(file, assets, data);
        if (!p.replay.ended) {
            kv::Log::Warning(file.string() + ": the recording was cut off after frame " + std::to_string(p.replay.frames.size()) +
                             " (its game was stopped without ending it): playing it to there");
        }
        GameSession session(p.options);
        // Built before Start, so the player is attached as the input tap by the time the first
        // frame runs.
        Playback playback(session, std::move(p.replay), file.string());
        playback.OnLine(print);
        session.Start();
        while (!playback.Done()) {
            // Each frame advances by the step taken from the recording, not by the clock, so
            // playback can run as fast as the machine allows.
            session.Frame(playback.NextDt());
            playback.AfterFrame();
        }
        playback.End(print);
        return 0;
    } catch (const kv::ReplayError& e) {
        // Only replay errors become a message and the code 2; other exceptions pass on to the
        // caller.
        error = e.what();
        return 2;
    }
}

}  // namespace GameCore::Replay
