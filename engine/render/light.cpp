#include "engine/render/light.h"

#include "engine/core/runtime.h"

namespace kv {

void Light::Describe(Schema<Light>& s) {
    s.Field("color", &Light::color);
    s.Field("intensity", &Light::intensity);
    s.Field("ambientColor", &Light::ambientColor);
}

Light* Light::Main() {
    Runtime* r = Runtime::CurrentOrNull();
    if (!r) return nullptr;
    for (Light* l : r->FindAll<Light>()) {
        if (l->IsActiveAndEnabled()) return l;
    }
    return nullptr;
}

Vec3 Light::Direction() const { return Place().Forward(); }

}  // namespace kv
