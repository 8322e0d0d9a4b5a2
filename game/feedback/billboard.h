#pragma once
// Billboard: keeps its object facing the way the camera faces (bars and labels over ships).

#include "engine/core/component.h"
#include "engine/core/placement.h"
#include "engine/render/camera.h"

namespace GameCore {

class Billboard : public kv::Component {
    KV_COMPONENT(Billboard)
public:
    static void Describe(kv::Schema<Billboard>&) {}
    void OnCreate() override;
    void OnLateUpdate() override;

private:
    kv::Placement* camPlacement = nullptr;
    kv::Ref<kv::Camera> camera;
};

}  // namespace GameCore
