#include "game/libraries/floating_text/text_pool.h"
#include "engine/core/placement.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace FloatingText {

namespace {

/// Whether switching a copy on does nothing but what is seen, its pitch and its sound: on its object a
/// canvas, rects, the floating text, at most one sound and one component whose enabling can be played (a
/// pitch randomizer); below it rects and labels; every object on and every component enabled.
bool Plain(const kv::SceneObject& o, bool root) {
    if (!o.ActiveSelf() && !root) return false;
    int played = 0, sounds = 0;
    for (const auto& c : o.Components()) {
        const kv::Component& component = *c;
        if (!component.Enabled()) return false;
        const std::type_info& type = typeid(component);
        if (type == typeid(kv::UiRect) || (!root && type == typeid(kv::UiText))) continue;
        if (root && (type == typeid(kv::Canvas) || type == typeid(FloatingCanvas))) continue;
        if (root && dynamic_cast<const PlayedEnabling*>(c.get())) {
            ++played;
        } else if (root && type == typeid(kv::AudioSource)) {
            ++sounds;
        } else {
            return false;
        }
    }
    if (played > 1 || sounds > 1) return false;
    for (size_t i = 0; i < o.ChildCount(); ++i) {
        if (!Plain(o.Child(i), false)) return false;
    }
    return true;
}

}  // namespace

void TextPool::Init(FloatingCanvas* textTemplate, int count) {
    InitPool(textTemplate, count);
    plain_ = false;
    slots_.assign(Count(), Slot{});
    for (size_t i = 0; i < Count(); ++i) {
        FloatingCanvas* copy = CopyAt(i);
        if (!copy || !Plain(copy->Owner(), true)) {
            slots_.clear();
            return;
        }
        slots_[i].source = copy->Owner().GetComponent<kv::AudioSource>();
        for (const auto& c : copy->Owner().Components()) {
            if (auto* played = dynamic_cast<PlayedEnabling*>(c.get())) {
                slots_[i].played = c.get();
                slots_[i].enabling = played;
            }
        }
        copy->SetPool(this, static_cast<uint32_t>(i));
    }
    sounding_.reserve(Count());
    plain_ = true;
}

FloatingCanvas& TextPool::Show(kv::Vec3 position) {
    if (!plain_) return Get(position);
    const auto slot = static_cast<uint32_t>(Take(position));
    Slot& s = slots_[slot];
    FloatingCanvas& copy = *CopyAt(slot);
    kv::SceneObject& o = copy.Owner();
    if (kv::RenderSystem::CurrentDraws()) {
        if (!o.ActiveSelf()) {
            // On already, played while nothing drew: seen now, without a second pitch or sound.
            if (s.on) {
                if (s.played) s.played->SetEnabled(false);
                if (s.source) s.source->SetEnabled(false);
                s.quiet = true;
            }
            o.SetActive(true);
        }
    } else if (!s.on && Owner().ActiveInHierarchy()) {
        // Under an object switched off, a copy switched on wakes only when that object comes back on.
        Enabling(slot);
    }
    s.on = true;
    return copy;
}

void TextPool::Enabling(uint32_t slot) {
    Slot& s = slots_[slot];
    // A pitch randomizer draws from the shared random numbers, exactly once, as its enabling did.
    if (s.enabling) s.enabling->PlayEnabling();
    if (s.source && s.source->playOnEnable && !s.sound) {
        s.sound = true;
        sounding_.push_back(slot);
    }
}

void TextPool::SwitchOff(uint32_t copy) {
    if (!plain_ || copy >= slots_.size()) return;
    Slot& s = slots_[copy];
    s.on = false;
    s.sound = false;
    if (FloatingCanvas* c = CopyAt(copy)) {
        c->Owner().SetActive(false);
        if (s.quiet) {
            // Off now, so enabling them again wakes nothing.
            if (s.played) s.played->SetEnabled(true);
            if (s.source) s.source->SetEnabled(true);
        }
    }
    s.quiet = false;
}

bool TextPool::Showing(std::size_t copy) const {
    if (plain_) return slots_.at(copy).on;
    const FloatingCanvas* c = CopyAt(copy);
    return c && c->Owner().ActiveSelf();
}

void TextPool::OnEnable() {
    // Its object back on: the copies that were on come on again, in the order they were made (a copy
    // switched on does so itself).
    if (!hierarchyOff_) return;
    hierarchyOff_ = false;
    for (uint32_t slot = 0; slot < slots_.size(); ++slot) {
        const Slot& s = slots_[slot];
        if (!s.on) continue;
        const FloatingCanvas* c = CopyAt(slot);
        if (s.quiet || !c || !c->Owner().ActiveSelf()) Enabling(slot);
    }
}

void TextPool::OnDisable() {
    if (!plain_ || Owner().ActiveInHierarchy()) return;
    hierarchyOff_ = true;
    for (Slot& s : slots_) s.sound = false;
}

void TextPool::OnLateUpdate() {
    for (uint32_t slot : sounding_) {
        Slot& s = slots_[slot];
        if (!s.sound) continue;
        s.sound = false;
        s.source->Play();
    }
    sounding_.clear();
}

}  // namespace FloatingText
