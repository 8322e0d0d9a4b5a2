#pragma once
// ButtonSound: the click of an interface button, played by the AudioSource on the same object.

#include "engine/core/component.h"
#include "engine/services/audio_source.h"
#include "engine/ui/ui_button.h"

namespace GameCore {

class ButtonSound : public kv::Component {
    KV_COMPONENT(ButtonSound)
public:
    static void Describe(kv::Schema<ButtonSound>&) {}

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Play();

    kv::Ref<kv::UiButton> button;
    kv::Ref<kv::AudioSource> source;
};

}  // namespace GameCore
