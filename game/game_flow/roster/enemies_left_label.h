#pragma once
// EnemiesLeftLabel: the small count of enemy ships still afloat, under the level number during play.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

class EnemyHolder;

namespace GameCore {

class EnemiesLeftLabel : public kv::Component {
    KV_COMPONENT(EnemiesLeftLabel)
public:
    static void Describe(kv::Schema<EnemiesLeftLabel>&) {}

    /// "1 enemy left", "3 enemies left".
    static std::string Line(int left);

    void OnCreate() override;
    void OnUpdate() override;

private:
    kv::Ref<kv::UiText> text_;
    int shown_ = -1;
    std::vector<::EnemyHolder*> holders_;
};

}  // namespace GameCore
