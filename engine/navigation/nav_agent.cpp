/*
 * Ties an agent's life cycle to the navigation world: enabling adds it, disabling or destroying
 * removes it. Requests for a path, a reset or a warp are handed on through world_, which this code
 * tests but does not set itself. While world_ is null, a destination is refused, and a reset or
 * warp acts on the agent alone.
 */
#include "engine/navigation/nav_agent.h"

#include "engine/core/runtime.h"
#include "engine/navigation/navigation_world.h"

namespace kv {

void NavAgent::Describe(Schema<NavAgent>& s) {
    s.Field("speed", &NavAgent::speed);
    s.Field("acceleration", &NavAgent::acceleration);
    s.Field("angularSpeed", &NavAgent::angularSpeed);
    s.Field("stoppingDistance", &NavAgent::stoppingDistance);
    s.Field("radius", &NavAgent::radius, InRange(0, 50));
}

// A copy is a new agent with the same settings, in no crowd and without a path.
NavAgent::NavAgent(const NavAgent& other) :
    Component(other),
    speed(other.speed),
    acceleration(other.acceleration),
    angularSpeed(other.angularSpeed),
    stoppingDistance(other.stoppingDistance),
    radius(other.radius),
    isStopped(other.isStopped) {}

// Takes over the settings only; this agent's own world_, place_ and path state stay as they were.
NavAgent& NavAgent::operator=(const NavAgent& other) {
    Component::operator=(other);
    speed = other.speed;
    acceleration = other.acceleration;
    angularSpeed = other.angularSpeed;
    stoppingDistance = other.stoppingDistance;
    radius = other.radius;
    isStopped = other.isStopped;
    return *this;
}

NavAgent::~NavAgent() {
    if (world_) world_->Remove(*this);
}

bool NavAgent::SetDestination(Vec3 target) { return world_ && world_->RequestPath(*this, target); }

void NavAgent::ResetPath() {
    if (world_) world_->ResetPath(*this);
    else ClearPathState();
}

bool NavAgent::Warp(Vec3 position) {
    if (world_) return world_->Warp(*this, position);
    const Vec3 p = Place().Position();
    Place().SetPosition({position.x, p.y, position.z});
    return false;
}

// destination_ and velocity_ are left alone, so destination() still gives the last target.
void NavAgent::ClearPathState() {
    hasDestination_ = pathPending_ = replan_ = hasPath_ = arrived_ = false;
    remaining_ = 0;
}

void NavAgent::OnEnable() {
    // Set before Add, so that it is ready when the world receives the agent.
    place_ = &Place();
    if (Runtime* runtime = Owner().GetRuntime()) runtime->GetService<NavigationWorld>().Add(*this);
}

void NavAgent::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace kv
