#pragma once
// Haptics: plays a haptic of a named kind. On the desktop the app installs a backend that rumbles a
// connected gamepad; tests install a recorder; with no backend a haptic does nothing.

#include <memory>
#include <vector>

#include "engine/core/schema.h"

namespace kv {

enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Play(HapticKind kind) = 0;
};

/// Keeps every haptic played, for tests.
class HapticsRecorder : public HapticsBackend {
public:
    void Play(HapticKind kind) override { played.push_back(kind); }
    std::vector<HapticKind> played;
};

class Haptics {
public:
    /// Main thread only. Nothing while the player has turned vibration off.
    static void Play(HapticKind kind);
    static void SetEnabled(bool on);
    static bool Enabled();
    /// Null removes the backend.
    static void SetBackend(std::shared_ptr<HapticsBackend> backend);
    static HapticsBackend* Backend();
    static void ResetForTests() {
        SetBackend(nullptr);
        SetEnabled(true);
    }
};

}  // namespace kv

KV_ENUM_NAMES(kv::HapticKind, "Selection", "Success", "Warning", "Failure", "LightImpact", "MediumImpact", "HeavyImpact")
