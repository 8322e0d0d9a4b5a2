#include "game/tools/live_reload.h"

#include <system_error>

#include "engine/core/log.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace GameCore::Tools {

LiveReload::LiveReload(GameSession& session) : session_(session), root_(session.Assets().Root()) {
    kv::Runtime& runtime = session_.Runtime();
    // Above everything, taking no touches, kept across loads: the error stays while levels come and go.
    kv::SceneObject& banner = runtime.CreateObject("LiveReloadError");
    banner.MarkSurvivesLoads();
    kv::Canvas& canvas = banner.AddComponent<kv::Canvas>();
    canvas.sortOrder = 10000;
    kv::UiRect& screen = banner.AddComponent<kv::UiRect>();
    screen.anchorMin = {0, 0};
    screen.anchorMax = {1, 1};
    screen.size = {0, 0};
    kv::SceneObject& panel = banner.CreateChild("Panel");
    kv::UiRect& panelRect = panel.AddComponent<kv::UiRect>();
    panelRect.anchorMin = {0, 1};
    panelRect.anchorMax = {1, 1};
    panelRect.pivot = {0.5f, 1};
    panelRect.size = {-24, 330};
    panelRect.position = {0, -96};
    kv::UiImage& back = panel.AddComponent<kv::UiImage>();
    back.shape = kv::ImageShape::RoundedRectangle;
    back.color = {0.42f, 0.05f, 0.05f, 0.97f};
    back.raycastTarget = false;
    kv::SceneObject& label = panel.CreateChild("Text");
    kv::UiRect& labelRect = label.AddComponent<kv::UiRect>();
    labelRect.anchorMin = {0, 0};
    labelRect.anchorMax = {1, 1};
    labelRect.size = {-32, -28};
    kv::UiText& text = label.AddComponent<kv::UiText>();
    text.fontSize = 21;
    text.alignment = kv::TextAlign::Left;
    text.raycastTarget = false;
    text.color = kv::Rgba::White();
    banner_ = &banner;
    bannerText_ = &text;
    banner.SetActive(false);
    activations_ = session_.Scenes().Activations();
    scene_ = session_.CurrentScenePath();
    buildIndex_ = session_.Scenes().GetBuildList().IndexOf(scene_);
    Note(FilesOfScene());
}

LiveReload::~LiveReload() = default;

LiveReload::Stamp LiveReload::StampOf(const std::string& file) const {
    Stamp s;
    std::error_code ec;
    const std::filesystem::path full = root_ / file;
    s.exists = std::filesystem::is_regular_file(full, ec);
    if (!s.exists) return s;
    s.time = std::filesystem::last_write_time(full, ec);
    s.size = std::filesystem::file_size(full, ec);
    return s;
}

std::vector<std::string> LiveReload::FilesOfScene() const {
    std::vector<std::string> files;
    // What the database has read since it last forgot its files (templates and data assets); of the
    // scenes only the current one: earlier levels' are no part of this one. Sprites and meshes are kept
    // by their libraries, and the files at the top of the folder (the build list) are read at start only.
    for (const std::string& f : session_.Assets().FilesRead()) {
        if (!f.ends_with(".json") || f.find('/') == std::string::npos) continue;
        if (f.ends_with(".scene.json") && f != scene_) continue;
        files.push_back(f);
    }
    if (!scene_.empty()) {
        files.push_back(scene_);
        files.push_back(kv::NavBakeStore::FileFor(scene_).generic_string());
    }
    return files;
}

void LiveReload::Note(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        if (!stamps_.count(f)) stamps_[f] = StampOf(f);
    }
}

std::vector<std::string> LiveReload::Watched() const {
    std::vector<std::string> out;
    for (const auto& [file, stamp] : stamps_) out.push_back(file);
    return out;
}

bool LiveReload::Check() {
    kv::SceneManager& scenes = session_.Scenes();
    if (scenes.PendingCount() > 0) return false;  // a level is on its way: look again once it is in
    if (scenes.Activations() != activations_) {
        // The game went on to another scene by itself: watch what that one is made from.
        activations_ = scenes.Activations();
        scene_ = session_.CurrentScenePath();
        buildIndex_ = scenes.GetBuildList().IndexOf(scene_);
        stamps_.clear();
        // An error of the scene left behind is no longer this one's.
        error_.clear();
        Show("");
    }
    Note(FilesOfScene());
    bool changed = false;
    for (auto& [file, stamp] : stamps_) {
        const Stamp now = StampOf(file);
        if (now == stamp) continue;
        stamp = now;
        changed = true;
    }
    if (!changed || buildIndex_ < 0) return false;
    Reload();
    return true;
}

void LiveReload::Reload() {
    kv::AssetDatabase& assets = session_.Assets();
    assets.ForgetLoaded();
    try {
        session_.Scenes().LoadSceneNow(buildIndex_);
    } catch (const std::exception& e) {
        // The level stays as it was; every file the failed load reached is watched besides the old ones.
        error_ = e.what();
        // The loader puts the scene before its error, which names the scene itself when the fault is there.
        const std::string twice = scene_ + ": " + scene_ + ": ";
        if (error_.rfind(twice, 0) == 0) error_ = error_.substr(scene_.size() + 2);
        kv::Log::Error("korvessa --watch: " + error_);
        Note(FilesOfScene());
        Show(error_);
        return;
    }
    ++reloads_;
    error_.clear();
    activations_ = session_.Scenes().Activations();
    scene_ = session_.CurrentScenePath();
    stamps_.clear();
    Note(FilesOfScene());
    Show("");
    kv::Log::Info("korvessa --watch: loaded " + scene_ + " again (" + std::to_string(stamps_.size()) + " files watched)");
}

void LiveReload::Show(const std::string& text) {
    if (!banner_ || !bannerText_) return;
    bannerText_->text = text.empty() ? "" : "This level no longer loads:\n\n" + text + "\n\nMend the file: the level loads again by itself.";
    banner_->SetActive(!text.empty());
}

}  // namespace GameCore::Tools
