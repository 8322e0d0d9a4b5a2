/*
 * Measures game balance by running this same program as child processes and summing up the JSON
 * lines they print. RunReport first lets each chosen player go through the levels on a thread of
 * its own (Play), which leaves one save per level reached, then builds one job per level, player
 * and seed from copies of those saves. RunAll spreads the jobs over worker threads, ResultOf turns
 * the printed lines back into results, and the summaries become the two report files. The
 * play-throughs must have ended before the jobs are built, and the temporary folder has to last
 * until the jobs are done. ReportProblems stands apart: it compares a written report with the
 * assets and build list of today.
 */
#include "game/autoplay/balance_run.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/assets_fingerprint.h"
#include "engine/scenes/build_list.h"
#include "engine/services/persistent_data.h"
#include "game/autoplay/balance_report.h"
#include "game/game_session.h"
#include "game/save_system/save_manager.h"
#include "game/save_system/save_tool.h"

namespace GameCore::Autoplay {
namespace {
namespace fs = std::filesystem;

// Looks for two exact spellings anywhere in the path, folder names included, so a scene in a
// folder named Tutorial counts as a tutorial whatever its own name is.
bool HasWord(const std::string& path, const char* upper, const char* lower) {
    return path.find(upper) != std::string::npos || path.find(lower) != std::string::npos;
}

// popen hands the command to a shell. Inside single quotes only the quote itself is special there,
// so it is closed, escaped and opened again: it's becomes 'it'\''s', and spaces or dollar signs
// pass through unchanged.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs this program again with `args` and gathers the JSON lines it prints. Safe from several threads at
// once: each pipe closes on exec, so no child holds another's open.
std::vector<nlohmann::json> RunChild(const std::string& self, const std::vector<std::string>& args) {
    std::string command = Quote(self);
    for (const auto& a : args) command += " " + Quote(a);
    std::vector<nlohmann::json> lines;
    FILE* pipe = popen(command.c_str(), "re");
    // A child that cannot be started gives the same empty list as one that printed nothing;
    // callers see no difference.
    if (!pipe) return lines;
    std::string line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
        line += buf;
        // fgets brings at most 4095 characters at a time, so a longer line comes in pieces and is
        // gathered until its newline: one of 9000 takes three reads. An end of output without a
        // newline leaves that last piece unparsed.
        if (line.empty() || line.back() != '\n') continue;
        // The children may print other text between the JSON lines; what does not start with a
        // brace, or does not parse, is passed over.
        if (line[0] == '{') {
            try {
                lines.push_back(nlohmann::json::parse(line));
            } catch (const std::exception&) {
            }
        }
        line.clear();
    }
    // Waits for the child to end. Its exit status is not passed on, so a run is judged by its
    // lines alone.
    pclose(pipe);
    return lines;
}

struct Job {
    std::vector<std::string> args;
    std::vector<nlohmann::json> lines;
};

// Every job, `workers` at a time.
void RunAll(std::vector<Job>& jobs, int workers, const std::string& self) {
    // Hands each index out once, so no two workers write the same job's lines and no lock is
    // needed as long as the vector keeps its size. With 3 jobs and 2 workers, 0, 1 and 2 are
    // played and the indices 3 and 4 end the workers.
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (int w = 0; w < std::max(1, workers); ++w) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].lines = RunChild(self, jobs[i].args);
        });
    }
    for (auto& t : pool) t.join();
}

LevelResult ResultOf(const nlohmann::json& line) {
    LevelResult r;
    r.scene = line.value("scene", "");
    r.level = line.value("level", 0);
    r.outcome = line.value("outcome", "");
    r.seconds = line.value("gameSeconds", 0.0);
    r.healthLeft = line.value("healthLeft", 0.0);
    r.firingSeconds = line.value("firingSeconds", 0.0);
    // The line carries a share, the result wants seconds: 40 s of firing with a share of 0.9 gives
    // 36 s. Without the key the whole firing time counts as on screen.
    r.firingOnScreenSeconds = r.firingSeconds * line.value("onScreenShare", 1.0);
    const auto hit = line.find("firstHitSeconds");
    // A missing or null time becomes -1, the mark for a run that was never hit; 0 would read as a
    // hit at the very start.
    r.firstHitSeconds = hit != line.end() && hit->is_number() ? hit->get<double>() : -1.0;
    ParseProfile(line.value("profile", "expert"), r.profile);
    return r;
}

// One player's play-through from a fresh save, which keeps the save as it reaches each level.
struct PlayThrough {
    BotProfile player;
    fs::path work;  // its own folder: saves/level-N.qnl
    // Keyed by the level number the child prints, which counts the tutorials too. Written by the
    // one thread that plays this entry and read by RunReport after the join.
    std::map<int, std::string> sceneOf;
    std::set<int> givenUp;
};

// Each round is one child that goes on from the save in the "through" folder. A round without a
// given-up level ends the loop; otherwise the save is moved on past that level and the next round
// starts there. The bound allows one round per level and a last one, so it ends even if every
// level is given up.
void Play(PlayThrough& p, const std::string& self, const std::vector<std::string>& common, int tutorials, int levels,
          const std::string& saveName) {
    const fs::path through = p.work / "through";
    for (int round = 0; round <= tutorials + levels; ++round) {
        std::vector<std::string> args{"--data-dir", through.string(), "--seed", "0", "--levels", "500", "--keep-saves",
                                      (p.work / "saves").string(), "--stop-at-level", std::to_string(tutorials + levels + 1),
                                      "--give-up-after", "4", "--bot", ProfileName(p.player)};
        args.insert(args.end(), common.begin(), common.end());
        int gaveUp = 0;
        for (const auto& line : RunChild(self, args)) {
            // A level started again in a later round simply replaces its entry.
            if (line.value("event", "") == "level_start") p.sceneOf[line.value("level", 0)] = line.value("scene", "");
            if (line.value("event", "") == "gave_up") gaveUp = line.value("level", 0);
        }
        if (gaveUp == 0) break;
        // A level the player cannot win in four tries: go on from the record it had on reaching it, one
        // level further along, as the success button would have left it.
        p.givenUp.insert(gaveUp);
        const fs::path from = p.work / "saves" / ("level-" + std::to_string(gaveUp) + ".qnl");
        std::ostringstream decoded, err;
        // Without a readable record there is nothing to go on from, so the play-through ends here;
        // RunReport then leaves out the levels it has no save for.
        if (QuenlowGames::SaveSystem::SaveTool::Decode(from.string(), decoded, err) != 0) break;
        nlohmann::json record = nlohmann::json::parse(decoded.str());
        // The position wraps at the end of a list that is shorter once the tutorials are over.
        // With 3 tutorials and 10 levels, giving up level 5 at position 4 leads to 5 and at
        // position 9 back to 0; giving up tutorial 2 wraps only after position 12. The level
        // number shown to the player goes on counting instead.
        const int before = gaveUp > tutorials ? levels : levels + tutorials;  // the list's length before the advance
        const int position = record.value("currentLevelIndex", 0);
        record["uiLevelIndex"] = gaveUp + 1;
        record["currentLevelIndex"] = position < before - 1 ? position + 1 : 0;
        {
            // The braces close the stream before Encode reads the file; otherwise part of the
            // record could still sit in the buffer.
            std::ofstream out(p.work / "record.json");
            out << record.dump();
        }
        // Replaces the save the next round's child starts from.
        if (QuenlowGames::SaveSystem::SaveTool::Encode((p.work / "record.json").string(), (through / saveName).string(), err) != 0) {
            break;
        }
    }
}

// The scenes of the build list after the tutorials, in order.
std::vector<std::string> LevelScenes(const fs::path& assets, const std::string& buildList, int* tutorials = nullptr) {
    kv::AssetDatabase db(assets);
    const kv::BuildList list = kv::BuildList::Load(db, buildList);
    std::vector<std::string> scenes;
    int seen = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& path = list.PathOf(i);
        // Tested first, so a transition scene counts neither as a level nor as a tutorial. A list
        // of one transition, two tutorials and three levels gives three scenes and a tutorial
        // count of 2.
        if (HasWord(path, "Transition", "transition")) continue;
        if (HasWord(path, "Tutorial", "tutorial")) ++seen;
        else scenes.push_back(path);
    }
    if (tutorials) *tutorials = seen;
    return scenes;
}

// Expects the number counted after the tutorials, which is why RunReport subtracts them.
// firstLevel 3 with lastLevel 0 takes level 3 and all after it.
bool Chosen(const ReportOptions& o, int number) {
    return number >= o.firstLevel && (o.lastLevel <= 0 || number <= o.lastLevel);
}

}  // namespace

// A report that cannot be read or parsed returns at once with that one problem, since nothing else
// can be checked; the later problems are gathered so that one call shows them together.
std::vector<std::string> ReportProblems(const fs::path& reportJson, const fs::path& assets, const std::string& buildList) {
    std::vector<std::string> problems;
    nlohmann::json report;
    try {
        std::ifstream in(reportJson, std::ios::binary);
        if (!in) return {reportJson.string() + ": cannot be read"};
        report = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        return {reportJson.string() + ": not a report: " + e.what()};
    }
    const std::string today = kv::AssetsFingerprint::Of(assets);
    const auto made = report.find("assetsFingerprint");
    if (made == report.end() || !made->is_string()) {
        problems.push_back(reportJson.string() + ": carries no assetsFingerprint");
    } else if (made->get<std::string>() != today) {
        problems.push_back(reportJson.string() + ": made from other assets (" + made->get<std::string>() + ") than today's (" +
                           today + ")");
    }
    const auto levels = report.find("levels");
    for (const std::string& scene : LevelScenes(assets, buildList)) {
        for (BotProfile player : {BotProfile::Casual, BotProfile::Expert}) {
            bool found = false;
            // Without a levels array each expected entry is listed as missing, rather than the
            // check stopping.
            if (levels != report.end() && levels->is_array()) {
                for (const auto& entry : *levels) {
                    found = found || (entry.is_object() && entry.value("scene", "") == scene &&
                                      entry.value("profile", "") == ProfileName(player));
                }
            }
            if (!found) problems.push_back(reportJson.string() + ": no " + ProfileName(player) + " entry for " + scene);
        }
    }
    return problems;
}

// Counts the cores the affinity mask allows: 4 when bound to four of sixteen. If the mask cannot
// be read, the machine's count is used, which may be 0 when unknown, hence the lower bound of 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Returns 2 when the folder cannot be made and 1 when a report file was not written. Goals that
// are not met are printed but leave the status at 0.
int RunReport(const ReportOptions& o, const std::string& self) {
    const auto started = std::chrono::steady_clock::now();
    std::error_code ec;
    fs::create_directories(o.folder, ec);
    if (ec) {
        std::cerr << "korvessa-autoplay: --report " << o.folder.string() << ": " << ec.message() << "\n";
        return 2;
    }
    const fs::path assets = o.assets.empty() ? GameSession::DefaultAssetsFolder() : o.assets;
    int tutorials = 0;
    const int levels = static_cast<int>(LevelScenes(assets, o.buildList, &tutorials).size());
    const std::string fingerprint = kv::AssetsFingerprint::Of(assets);
    const int workers = o.jobs > 0 ? o.jobs : UsableCores();
    // The random number keeps two reports made at the same time out of each other's folders.
    const fs::path work = fs::temp_directory_path() / ("korvessa-report-" + std::to_string(std::random_device{}()));
    std::vector<std::string> common{"--quiet", "--max-seconds", std::to_string(o.maxSeconds), "--build-list", o.buildList};
    if (!o.assets.empty()) {
        common.push_back("--assets");
        common.push_back(o.assets.string());
    }
    kv::PersistentData::SetFolder(work);  // only to learn the save file's name
    const std::string saveName = fs::path(QuenlowGames::SaveSystem::SaveManager::SavePath()).filename().string();

    std::fprintf(stderr, "korvessa-autoplay: each player's play-through, which gives each level its starting record...\n");
    std::vector<PlayThrough> throughs;
    // The list is filled completely before threads and slots take pointers into it; adding an
    // entry later could move the others and leave those pointers dangling.
    for (BotProfile p : o.players) throughs.push_back({p, work / ProfileName(p), {}, {}});
    {
        std::vector<std::thread> players;
        for (PlayThrough& t : throughs) {
            fs::create_directories(t.work / "saves");
            // The pointer is captured by value because the loop moves on while the thread runs.
            // The rest is captured by reference and outlives the join below.
            players.emplace_back([&, t = &t] { Play(*t, self, common, tutorials, levels, saveName); });
        }
        for (auto& t : players) t.join();
    }
    for (const PlayThrough& t : throughs) {
        for (int n : t.givenUp) {
            std::fprintf(stderr, "korvessa-autoplay: the %s play-through lost level %d four times and went on without it\n",
                         ProfileName(t.player), n);
        }
    }

    // Every run, each in a folder of its own with the save its player had on reaching the level.
    struct Slot {
        const PlayThrough* through;
        int level;
        BotProfile player;
        // An index rather than a pointer, as the jobs move in memory while their vector grows.
        size_t job;
    };
    std::vector<Job> jobs;
    std::vector<Slot> slots;
    for (const PlayThrough& t : throughs) {
        // The idle player is run from the first player's saves alone. Two players, 30 levels and
        // 10 seeds make 600 runs for the first, idle ones included, and 300 for the second.
        const bool withIdle = &t == &throughs.front();
        for (int n = tutorials + 1; n <= tutorials + levels; ++n) {
            if (!Chosen(o, n - tutorials)) continue;
            const fs::path save = t.work / "saves" / ("level-" + std::to_string(n) + ".qnl");
            if (!t.sceneOf.count(n) || !fs::exists(save)) {
                std::fprintf(stderr, "korvessa-autoplay: the %s play-through never reached level %d: left out\n",
                             ProfileName(t.player), n);
                continue;
            }
            for (BotProfile player : {t.player, BotProfile::Idle}) {
                if (player == BotProfile::Idle && !withIdle) continue;
                for (int seed = 1; seed <= o.seeds; ++seed) {
                    const fs::path dir = t.work / "runs" / (std::string(ProfileName(player)) + "-" + std::to_string(n) + "-" + std::to_string(seed));
                    fs::create_directories(dir);
                    // Each run gets its own copy, because runs going on at the same time would
                    // otherwise write to one save and change each other's starting record.
                    fs::copy_file(save, dir / saveName, fs::copy_options::overwrite_existing);
                    Job job;
                    job.args = {"--data-dir", dir.string(), "--seed", std::to_string(seed), "--levels", "1"};
                    if (player == BotProfile::Idle) {
                        job.args.push_back("--idle");
                    } else {
                        job.args.insert(job.args.end(), {"--bot", ProfileName(player)});
                    }
                    job.args.insert(job.args.end(), common.begin(), common.end());
                    // Must come before the job is added: the size at this moment is the index the
                    // job is about to get.
                    slots.push_back({&t, n, player, jobs.size()});
                    jobs.push_back(std::move(job));
                }
            }
        }
    }
    std::fprintf(stderr, "korvessa-autoplay: %zu runs, %d at a time...\n", jobs.size(), workers);
    RunAll(jobs, workers, self);

    std::vector<LevelSummary> summaries;
    for (const PlayThrough& t : throughs) {
        for (int n = tutorials + 1; n <= tutorials + levels; ++n) {
            if (!Chosen(o, n - tutorials)) continue;
            std::vector<LevelResult> runs, idle;
            for (const Slot& s : slots) {
                if (s.through != &t || s.level != n) continue;
                for (const auto& line : jobs[s.job].lines) {
                    // A child that printed no level_end adds no run, so the win rate is taken over
                    // the runs that finished, 9 if one of 10 did not.
                    if (line.value("event", "") != "level_end") continue;
                    LevelResult r = ResultOf(line);
                    // The lookup cannot fail here, as slots are made only for levels with a known
                    // scene. A run of another scene is reported but still counted.
                    if (r.scene != t.sceneOf.at(n)) {
                        std::fprintf(stderr, "korvessa-autoplay: level %d played %s, not %s\n", n, r.scene.c_str(),
                                     t.sceneOf.at(n).c_str());
                    }
                    (s.player == BotProfile::Idle ? idle : runs).push_back(r);
                }
            }
            if (!t.sceneOf.count(n)) continue;
            std::string scene = t.sceneOf.at(n);
            // Drops the 7 characters of the prefix, because ReportProblems compares this name
            // letter for letter with the path in the build list.
            if (scene.rfind("assets/", 0) == 0) scene = scene.substr(7);
            if (runs.empty()) {
                std::fprintf(stderr, "korvessa-autoplay: no %s run of level %d finished: left out\n", ProfileName(t.player), n);
                continue;
            }
            LevelSummary summary = Summarize(scene, n - tutorials, runs);
            summary.profile = t.player;
            if (!idle.empty()) AddIdle(summary, idle);
            summaries.push_back(summary);
            std::printf("%s\n", SummaryLine(summary).c_str());
        }
    }
    // The error code keeps a failed clean-up from throwing before the report is written.
    fs::remove_all(work, ec);

    auto write = [&](const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
        if (!out) std::cerr << "korvessa-autoplay: could not write " << path.string() << "\n";
        return static_cast<bool>(out);
    };
    // The picture is tried only once the JSON was written; either failure gives exit status 1.
    const bool written = write(o.folder / "report.json", ReportJson(summaries, fingerprint, o.seeds)) &&
                         write(o.folder / "report.svg", ReportSvg(summaries));
    for (const auto& g : CheckGoals(summaries)) {
        std::printf("goal %s: %s%s%s\n", g.met ? "met" : "NOT met", g.goal.c_str(), g.detail.empty() ? "" : ": ", g.detail.c_str());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("wrote %s and %s (assets %s) in %.0f s, %d runs at a time\n", (o.folder / "report.json").string().c_str(),
                (o.folder / "report.svg").string().c_str(), fingerprint.c_str(), seconds, workers);
    return written ? 0 : 1;
}

}  // namespace GameCore::Autoplay
