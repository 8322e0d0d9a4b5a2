#pragma once
// Particle: marks the pooled explosion effects.

#include "engine/core/component.h"

class Particle : public kv::Component {
    KV_COMPONENT(Particle)
public:
    static void Describe(kv::Schema<Particle>&) {}
};
