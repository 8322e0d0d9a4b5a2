#pragma once
// Sets the platform's target frame rate at creation.

#include "engine/core/component.h"

class FrameRateController : public kv::Component {
    KV_COMPONENT(FrameRateController)
public:
    static void Describe(kv::Schema<FrameRateController>& s) {
        s.Field("targetFrameRate", &FrameRateController::targetFrameRate);
    }
    void OnCreate() override;

private:
    int targetFrameRate = 60;
};
