#pragma once
// Animator: the state that drives a model's animation: boolean parameters by name and a playback speed.
// The renderer reads it; game code only writes it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace kv {

class Animator : public Component {
    KV_COMPONENT(Animator)
public:
    static void Describe(Schema<Animator>& s);

    /// Playback rate: 1 plays the animation at its own pace, 0 holds it.
    float speed = 1;

    /// Allocates only the first time a name is set.
    void SetBool(std::string_view name, bool value);
    /// False for a parameter that was never set.
    bool GetBool(std::string_view name) const;

private:
    std::vector<std::pair<std::string, bool>> bools_;
};

}  // namespace kv
