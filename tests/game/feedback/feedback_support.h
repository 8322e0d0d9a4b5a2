#pragma once
// Helpers for the feedback tests: objects whose fields are set before their creation runs, floating-text
// templates, and a camera looking straight down on the sea.

#include <functional>
#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "tests/game/combat/combat_fixture.h"
#include "game/libraries/floating_text/floating_canvas.h"
#include "game/libraries/floating_text/floating_text_manager.h"
#include "game/libraries/floating_text/text_pool.h"

namespace feedback_test {

using combat_test::SetField;

/// An object built inactive, so `setUp` can add components and set their fields before OnCreate and
/// OnEnable see them; then activated.
inline kv::SceneObject& Build(kv::test::TestWorld& w, const std::string& name,
                              const std::function<void(kv::SceneObject&)>& setUp, kv::Placement* parent = nullptr) {
    kv::SceneObject& o = w.Create(name, parent);
    o.SetActive(false);
    setUp(o);
    o.SetActive(true);
    return o;
}

/// A floating-text template: a world-space canvas with one white label.
struct TextTemplate {
    TextTemplate() : root(kv::SceneObject::CreateDetached("Text")) {
        root->AddComponent<kv::Canvas>().mode = kv::CanvasMode::WorldSpace;
        root->AddComponent<kv::UiRect>();
        canvas = &root->AddComponent<FloatingText::FloatingCanvas>();
        kv::SceneObject& labelObject = root->CreateChild("Label");
        labelObject.AddComponent<kv::UiRect>();
        label = &labelObject.AddComponent<kv::UiText>();
        SetField(*canvas, "text", kv::Ref<kv::UiText>(label));
    }
    std::unique_ptr<kv::SceneObject> root;
    FloatingText::FloatingCanvas* canvas = nullptr;
    kv::UiText* label = nullptr;
};

struct TextTiming {
    int pool = 4;
    float fadeIn = 0.1f;
    float delay = 0.2f;
    float duration = 0.5f;
    float rise = 2;
};

/// A manager with its pool on `o`; call inside Build.
inline FloatingText::FloatingTextManager& AddManager(kv::SceneObject& o, TextTemplate& t, TextTiming timing) {
    o.AddComponent<FloatingText::TextPool>();
    auto& m = o.AddComponent<FloatingText::FloatingTextManager>();
    SetField(m, "textTemplate", kv::Ref<FloatingText::FloatingCanvas>(t.canvas));
    SetField(m, "amountToPool", timing.pool);
    SetField(m, "fadeInDuration", timing.fadeIn);
    SetField(m, "floatDelay", timing.delay);
    SetField(m, "floatDuration", timing.duration);
    SetField(m, "floatAmount", timing.rise);
    SetField(m, "floatEase", kv::Ease::Linear);
    return m;
}

/// The pooled texts of a manager's object, in ring order.
inline std::vector<FloatingText::FloatingCanvas*> Texts(const kv::SceneObject& pool) {
    std::vector<FloatingText::FloatingCanvas*> out;
    for (size_t i = 0; i < pool.ChildCount(); ++i) out.push_back(pool.Child(i).GetComponent<FloatingText::FloatingCanvas>());
    return out;
}

/// Which texts of a pool are on, in the order they were made: switched on, or played by the pool while
/// nothing draws the frames.
inline std::vector<bool> Showing(const kv::SceneObject& pool) {
    const auto* texts = pool.GetComponent<FloatingText::TextPool>();
    std::vector<bool> out;
    for (size_t i = 0; texts && i < texts->Count(); ++i) out.push_back(texts->Showing(i));
    return out;
}

/// A camera 20 units over the origin looking straight down (+z is up on the screen).
inline kv::Camera& TopCamera(kv::test::TestWorld& w) {
    kv::SceneObject& o = w.Create("Camera");
    o.Place().SetPosition({0, 20, 0});
    o.Place().SetRotation(kv::Quat::Euler(90, 0, 0));
    return o.AddComponent<kv::Camera>();
}

}  // namespace feedback_test
