#pragma once
// What the player's magnet draws in (ICollectible), who draws it (ICollector), and a hook for things the
// magnet only touches (IInteractable; nothing in the game implements it yet).

#include "engine/core/placement.h"

class ICollectible {
public:
    virtual ~ICollectible() = default;
    virtual bool IsCollected() const = 0;
    virtual void SetIsCollected(bool collected) = 0;
    /// The pickup's own placement: what the collector moves and shrinks.
    virtual kv::Placement& Placement() = 0;
    /// Called when the pull has finished; `collector` is the collector's own placement.
    virtual void OnCollected(kv::Placement& collector) = 0;
};

class ICollector {
public:
    virtual ~ICollector() = default;
    virtual void Collect(ICollectible& collectible) = 0;
};

class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual void Interact() = 0;
};
