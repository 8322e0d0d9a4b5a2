/*
 * Connects a component to its object and, through owner_->GetRuntime(), to the runtime. With no
 * owner or no runtime, state changes are only stored, stopping routines reaches no scheduler, and
 * starting one is refused.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace kv {

Placement& Component::Place() const { return owner_->Place(); }

std::string Component::DebugName() const {
    std::string who = owner_ ? "'" + owner_->Path() + "'" : std::string("(no object)");
    return who + " (" + Type().name + ")";
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component without an owner keeps it.
    if (destroyed_ || !owner_) return;
    if (Runtime* r = owner_->GetRuntime()) r->SyncComponent(*this);
}

void Component::ChangePassIdle(uint8_t idle) {
    passIdle_ = idle;
    if (Runtime* r = owner_ ? owner_->GetRuntime() : nullptr) r->NotePassLive(*this);
}

RoutineHandle Component::StartRoutine(Routine&& routine) {
    Runtime* r = owner_ ? owner_->GetRuntime() : nullptr;
    if (!r || destroyed_ || !owner_->ActiveInHierarchy()) {
        Log::Error("cannot start a routine of " + DebugName() + ": its object is not active");
        // Taking the routine over destroys it on return, rather than leaving it with the caller.
        Routine dropped = std::move(routine);
        return {};
    }
    return r->Routines().Start(*this, std::move(routine), r->GetTime());
}

void Component::StopRoutine(RoutineHandle& handle) {
    Runtime* r = owner_ ? owner_->GetRuntime() : nullptr;
    if (r) r->Routines().Stop(handle);
    // Emptied even when there is no runtime.
    handle = {};
}

void Component::StopAllRoutines() {
    Runtime* r = owner_ ? owner_->GetRuntime() : nullptr;
    if (r) r->Routines().StopAllOf(*this);
}

}  // namespace kv
