/*
 * Finds the button and the AudioSource on its own object once, then plays the source on each click
 * while enabled; if either is missing, clicks stay silent.
 */
#include "game/feedback/button_sound.h"
#include "engine/core/placement.h"

#include "engine/core/scene_object.h"

namespace GameCore {

void ButtonSound::OnCreate() {
    button = Owner().GetComponent<kv::UiButton>();
    source = Owner().GetComponent<kv::AudioSource>();
}

void ButtonSound::OnEnable() {
    if (button) button->onClick.Subscribe(this, &ButtonSound::Play);
}

void ButtonSound::OnDisable() {
    if (button) button->onClick.Unsubscribe(this, &ButtonSound::Play);
}

void ButtonSound::Play() {
    if (source) source->Play();
}

}  // namespace GameCore
