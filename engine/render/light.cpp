/*
 * Enters lights into the render system while they are enabled and looks up the main one there.
 */
#include "engine/render/light.h"

#include "engine/core/runtime.h"
#include "engine/render/render_system.h"

namespace kv {

void Light::Describe(Schema<Light>& s) {
    s.Field("color", &Light::color);
    s.Field("intensity", &Light::intensity);
    s.Field("ambientColor", &Light::ambientColor);
}

// Null when there is no runtime, no render system or no registered light, so callers must check.
Light* Light::Main() {
    Runtime* r = Runtime::CurrentOrNull();
    if (!r) return nullptr;
    const RenderSystem* s = r->FindService<RenderSystem>();
    return s && !s->Lights().empty() ? s->Lights().front() : nullptr;
}

Vec3 Light::Direction() const { return Place().Forward(); }

// Leaves here as well, so a light destroyed without OnDisable is still taken off the list.
Light::~Light() { RenderSystem::Leave(*this); }
void Light::OnEnable() { RenderSystem::Join(*this); }
void Light::OnDisable() { RenderSystem::Leave(*this); }

}  // namespace kv
