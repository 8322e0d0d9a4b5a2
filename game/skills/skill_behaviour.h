#pragma once
// SkillBehaviour: the base of every skill kind. Each kind is one shared asset, and the asset itself keeps
// how many uses a pickup grants and how many have been spent, so it serves one user at a time.

#include "engine/core/data_asset.h"
#include "engine/core/object.h"

class SkillUser;

class SkillBehaviour : public kv::DataAsset {
public:
    template <class S>
    static void Describe(S& s) {
        s.Field("repeatRate", &SkillBehaviour::repeatRate);
    }

    virtual SkillUser* User() const = 0;
    virtual void SetUser(SkillUser* user) = 0;
    /// Prepares the skill for its user; User must be set first.
    virtual void Init() { useAmount = 0; }
    virtual void OnSkillPicked() { useAmount = 0; }
    virtual void UseSkill() = 0;
    virtual void OnSkillUsed() { useAmount += 1; }

    /// Refuses, when the file is read, a count of uses below 1 (the pickup would grant nothing).
    void ValidateRepeatRate() const;

    /// Equality, so a count that has run past repeatRate never reads as spent.
    bool CheckIfDied() const { return repeatRate == useAmount; }
    int GetRemainingRepeatRate() const { return repeatRate - useAmount; }

protected:
    /// The user, or a std::logic_error naming the asset: a kind run without one was left out of the ship's
    /// SkillUser list.
    SkillUser& RequireUser() const;

    int repeatRate = 0;
    int useAmount = 0;
};
