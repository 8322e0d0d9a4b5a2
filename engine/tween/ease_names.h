#pragma once
// Ease names for data files, so authored components can pick an easing by name ("OutQuad").

#include "engine/core/schema.h"
#include "engine/tween/ease.h"

KV_ENUM_NAMES(kv::Ease, "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad", "InCubic",
              "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint", "OutQuint", "InOutQuint",
              "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InElastic", "OutElastic",
              "InOutElastic", "InBack", "OutBack", "InOutBack", "InBounce", "OutBounce", "InOutBounce", "Flash",
              "InFlash", "OutFlash", "InOutFlash")
