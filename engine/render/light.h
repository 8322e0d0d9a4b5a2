#pragma once
// Light: the sun. Its rays travel along its object's forward; the first enabled one lights the scene.
// Without one, a default sun shines from behind the left shoulder of a camera looking along +z.

#include "engine/core/component.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace kv {

class RenderSystem;

class Light : public Component {
    KV_COMPONENT(Light)
public:
    static void Describe(Schema<Light>& s);

    Rgba color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 0.75f;
    /// The light that reaches faces turned away from the sun.
    Rgba ambientColor{0.5f, 0.55f, 0.62f, 1};

    static Light* Main();
    /// The direction the default sun's rays travel.
    static Vec3 DefaultDirection() { return Vec3(0.35f, -0.8f, 0.5f).Normalized(); }
    Vec3 Direction() const;

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* renderSystem_ = nullptr;  // while registered
    uint32_t renderSlot_ = 0;               // where it stood in its list (a hint)
};

}  // namespace kv
