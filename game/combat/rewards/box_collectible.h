#pragma once
// An experience box: gives its experience to the player's ship that draws it in.

#include "engine/core/component.h"
#include "game/combat/rewards/collectibles.h"

class BoxCollectible : public kv::Component, public ICollectible {
    KV_COMPONENT(BoxCollectible)
public:
    static void Describe(kv::Schema<BoxCollectible>& s) { s.Field("expValue", &BoxCollectible::expValue); }

    int ExpValue() const { return expValue; }
    void SetExpValue(int value) { expValue = value; }

    bool IsCollected() const override { return isCollected; }
    void SetIsCollected(bool collected) override { isCollected = collected; }
    kv::Placement& Placement() override { return Place(); }
    /// Gives the experience and destroys the box when the collector's object has a PlayerExperienceUser;
    /// otherwise nothing happens and the box stays marked as collected.
    void OnCollected(kv::Placement& collector) override;

private:
    int expValue = 20;
    bool isCollected = false;
};
