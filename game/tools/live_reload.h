#pragma once
// korvessa --watch: the level being played is loaded again whenever a file it was made from changes (its
// scene, the templates and data assets it reads, its navigation bake), at the same place in the level
// sequence. A file that no longer loads leaves the level as it was, with the error (file, object, field)
// shown over it; once the file is mended the level is loaded again, without a restart.
//
//   LiveReload watch(session);       // after session.Start()
//   ... between frames: watch.Check() twice a second

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/ui_text.h"
#include "game/game_session.h"

namespace GameCore::Tools {

class LiveReload {
public:
    explicit LiveReload(GameSession& session);
    ~LiveReload();
    LiveReload(const LiveReload&) = delete;
    LiveReload& operator=(const LiveReload&) = delete;

    /// Looks at the watched files now; when one changed (or came or went) and no load is under way,
    /// loads the current scene again. True when it did, whether the load worked or not.
    bool Check();
    /// The error of the last reload, "file: object 'A': field 'b': what"; empty while the level loads.
    const std::string& Error() const { return error_; }
    /// The files watched now, relative to the assets folder.
    std::vector<std::string> Watched() const;
    /// Reloads that worked.
    int Reloads() const { return reloads_; }

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp StampOf(const std::string& file) const;
    /// The files the current scene was made from, as far as they are known now.
    std::vector<std::string> FilesOfScene() const;
    void Note(const std::vector<std::string>& files);
    void Reload();
    void Show(const std::string& text);

    GameSession& session_;
    std::filesystem::path root_;
    std::map<std::string, Stamp> stamps_;
    std::string scene_;
    int buildIndex_ = -1;
    unsigned long long activations_ = 0;
    std::string error_;
    int reloads_ = 0;
    kv::Ref<kv::SceneObject> banner_;
    kv::Ref<kv::UiText> bannerText_;
};

}  // namespace GameCore::Tools
