#pragma once
// TimedHide: shows an authored object (a tutorial's hint) for a while, in game time counted from this
// component's start. The start menu holds game time at 0, so a hint's clock runs from the first tap, and
// the hint stays hidden while the menu is up, and goes when the level is over.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/routines/routine.h"

namespace GameCore {

class TimedHide : public kv::Component {
    KV_COMPONENT(TimedHide)
public:
    static void Describe(kv::Schema<TimedHide>& s);

    /// What is shown and hidden; keep it off this component's own object, whose routines a hide would stop.
    kv::Ref<kv::SceneObject> target;
    /// Game seconds from start before the target is shown (it is hidden until then when above 0).
    float showAfter = 0;
    /// Game seconds from start at which the target is hidden for good.
    float hideAfter = 6;

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    kv::Routine Run();
    void HideForGood();
};

}  // namespace GameCore
