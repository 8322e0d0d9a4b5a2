#pragma once
// CollectibleImageController: shows a skill pickup's icon, taken from the skill the pickup was given at
// creation.

#include "engine/core/component.h"
#include "engine/ui/ui_image.h"

class SkillCollectible;

namespace GameCore {

class CollectibleImageController : public kv::Component {
    KV_COMPONENT(CollectibleImageController)
public:
    static void Describe(kv::Schema<CollectibleImageController>& s);

    void OnCreate() override;
    void OnStart() override;

private:
    kv::Ref<kv::UiImage> image;
    kv::Ref<SkillCollectible> _skillCollectible;
};

}  // namespace GameCore
