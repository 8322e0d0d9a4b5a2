#include "engine/navigation/navigation_world.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <exception>
#include <string>

#include "engine/math/same_bits.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_impl.h"
#include "engine/navigation/nav_surface.h"

namespace kv {
namespace {

constexpr int kMaxPath = 256;  // the crowd's corridors hold this many polygons
constexpr int kMaxCorners = 32;
constexpr int kQueryNodes = 2048;
constexpr int kFirstCapacity = 64;
constexpr float kAgentHeight = 2.0f;
// Snapping reach across: a destination anywhere off the mesh goes to its nearest point.
constexpr float kAnywhere = 1e5f;
constexpr float kNearby = 4.0f;
// Snapping reach up and down: the water is flat, and callers give heights of their own.
constexpr float kHeightReach = 1000.0f;
// An object moved further than this since the agent last placed it was moved by someone else.
constexpr float kMovedElsewhere = 1e-3f;
// An arrived agent pushed this much past its stopping distance sets off again.
constexpr float kPushedAway = 0.5f;
// An agent at rest that the crowd moved less than this in a step is settled: two ships that touch exactly
// can trade pushes of a few float steps back and forth for ever.
constexpr float kSettled = 1e-5f;
// Movers times parked agents above which the parked are filed by cell to find those a mover can reach.
constexpr size_t kPairsBeforeCells = 512;
// The crowd shortens the path of the agent that waited longest for it, once it has waited this long.
constexpr float kTopologyWait = 0.5f;
// The crowd resolves overlaps in four passes, each moving an agent by at most this share of the two radii.
constexpr float kCollisionPushes = 4 * 0.35f;

void ToDt(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vec3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }

struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// Keeps the polygon whose closest point is nearest across; the water is flat, so height does not count.
class NearestPoly : public dtPolyQuery {
public:
    NearestPoly(const dtNavMeshQuery& query, Vec3 p) : query_(query) { ToDt(p, p_); }
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float c[3];
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], p_, c, nullptr))) continue;
            const float d = dtVdist2DSqr(p_, c);
            if (d < best_) {
                best_ = d;
                ref = refs[i];
                dtVcopy(point, c);
            }
        }
    }
    dtPolyRef ref = 0;
    float point[3] = {};

private:
    const dtNavMeshQuery& query_;
    float p_[3];
    float best_ = INFINITY;
};

}  // namespace

struct NavigationWorld::Impl {
    std::vector<NavSurface*> surfaces;  // enable order: the first with a mesh is the one in use
    std::vector<NavAgent*> agents;      // enable order
    NavSurface* active = nullptr;
    std::shared_ptr<const NavMesh> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int capacity = kFirstCapacity;
    float largestRadius = 0;
    dtQueryFilter filter;
    dtPolyRef path[kMaxPath];
    float straight[kMaxPath * 3];
    float corners[kMaxCorners * 3];
    unsigned char cornerFlags[kMaxCorners];
    dtPolyRef cornerPolys[kMaxCorners];
    // Settled agents, by crowd index: standing still without a path where nothing can push them, their crowd
    // update would give back exactly what they have, so they sit it out (parked in the crowd as not walking,
    // still on its grid for the others to meet) until something could change that.
    std::vector<char> parked;   // kNotParked, kParkedFree or kParkedOnPath
    std::vector<float> before;  // each agent's position before the crowd's update: x, y, z
    std::vector<NavAgent*> waking;
    std::vector<NavAgent*> still;                     // parked, as a step begins
    // What a mover is tested against, kept at parking (a parked agent is neither moved nor changed): read
    // from one small array rather than from each agent's crowd entry.
    // And what the step compares a parked agent's settings with, as the crowd has them (they are not
    // touched while it is parked), so that it does not fetch the crowd's large agent records every step.
    struct ParkedAt {
        float pos[3];
        float radius, range;
        float maxAcceleration, height, pathOptimizationRange, separationWeight;
        unsigned char updateFlags, targetState;
    };
    std::vector<ParkedAt> parkedAt;
    uint64_t parkings = 0;                  // counts every agent parked or taken out of parking
    int parkedCount = 0, onPathCount = 0;
    uint64_t filedAt = ~uint64_t{0};        // `parkings` when `cells` were filed
    float filedRadius = 0, filedRange = 0;  // the largest of the filed agents
    float cell = 1;
    std::vector<std::pair<int64_t, size_t>> cells;    // cell of each of `still`, sorted
    // A braking agent on a path, as it stood before the crowd's update: parked if the update left it so.
    struct Held {
        std::vector<dtPolyRef> path;
        float pos[3], target[3], center[3];
        float corners[DT_CROWDAGENT_MAX_CORNERS * 3];
        unsigned char cornerFlags[DT_CROWDAGENT_MAX_CORNERS];
        dtPolyRef cornerPolys[DT_CROWDAGENT_MAX_CORNERS];
        int ncorners = 0, nsegs = 0;
        bool taken = false;  // snapshot made for this update
    };
    std::vector<Held> held;
    bool settling = true;

    dtNavMesh* Nav() const { return mesh ? mesh->Internal().nav : nullptr; }

    // The mesh point nearest `p` across (x, z) within `reach`. The search box is cut to the mesh's bounds:
    // Detour visits every tile slot a box covers, and a box reaching far past the mesh has millions.
    bool Nearest(Vec3 p, float reach, dtPolyRef& ref, float* out) const {
        ref = 0;
        const Vec3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
        const float x0 = std::max(p.x - reach, lo.x - 1), x1 = std::min(p.x + reach, hi.x + 1);
        const float z0 = std::max(p.z - reach, lo.z - 1), z1 = std::min(p.z + reach, hi.z + 1);
        if (!(x0 <= x1 && z0 <= z1)) return false;
        const float center[3] = {(x0 + x1) * 0.5f, (lo.y + hi.y) * 0.5f, (z0 + z1) * 0.5f};
        const float extents[3] = {(x1 - x0) * 0.5f, kHeightReach, (z1 - z0) * 0.5f};
        NearestPoly nearest(*query, p);
        query->queryPolygons(center, extents, &filter, &nearest);
        if (!nearest.ref) return false;
        ref = nearest.ref;
        dtVcopy(out, nearest.point);
        return true;
    }

    // Most points lie on the mesh or next to it: a small box finds them without visiting every polygon.
    // Anything found within the small reach is the nearest overall (a nearer one would touch the box).
    bool NearestAnywhere(Vec3 p, dtPolyRef& ref, float* out) const {
        if (Nearest(p, kNearby, ref, out) && dtSqr(out[0] - p.x) + dtSqr(out[2] - p.z) <= kNearby * kNearby) return true;
        return Nearest(p, kAnywhere, ref, out);
    }

    // --- which mesh -------------------------------------------------------------------------------
    void EnsureMesh() {
        NavSurface* want = nullptr;
        for (NavSurface* s : surfaces) {
            if (!s->IsBaked() && !s->bakeFailed_) BakeLate(*s);
            if (s->IsBaked()) {
                want = s;
                break;
            }
        }
        active = want;
        if ((want ? want->Mesh() : nullptr) != mesh) Switch(want ? want->Mesh() : nullptr);
    }

    static void BakeLate(NavSurface& s) {
        try {
            s.BakeNow();
            Log::Info("navigation surface '" + s.Owner().Path() + "' was baked on the main thread (" +
                      std::to_string(static_cast<int>(s.Mesh()->BakeMilliseconds())) + " ms)");
        } catch (const std::exception& e) {
            s.bakeFailed_ = true;
            Log::Error(e.what());
        }
    }

    // Every agent leaves the old crowd; each joins the new one at its next step and plans again there.
    void Switch(std::shared_ptr<const NavMesh> next) {
        crowd.reset();
        query.reset();
        mesh = std::move(next);
        for (NavAgent* a : agents) {
            a->crowdIndex_ = -1;
            a->velocity_ = {};
            a->replan_ = a->hasDestination_;
            if (!mesh) {
                a->hasPath_ = a->arrived_ = false;
                a->remaining_ = 0;
            }
        }
        if (!mesh) return;
        query.reset(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(Nav(), kQueryNodes))) throw std::runtime_error("navigation query");
        MakeCrowd();
    }

    void MakeCrowd() {
        float largest = std::max(2.0f, active ? active->agentRadius : 0.0f);
        for (NavAgent* a : agents) largest = std::max(largest, a->radius);
        crowd.reset(dtAllocCrowd());
        if (!crowd || !crowd->init(capacity, largest, Nav())) throw std::runtime_error("navigation crowd");
        parked.assign(static_cast<size_t>(capacity), kNotParked);
        parkedCount = onPathCount = 0;
        before.assign(static_cast<size_t>(capacity) * 3, 0.0f);
        held.assign(static_cast<size_t>(capacity), Held{});
        parkedAt.assign(static_cast<size_t>(capacity), ParkedAt{});
        ++parkings;
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &avoid);
    }

    void Grow() {
        capacity *= 2;
        for (NavAgent* a : agents) {
            a->crowdIndex_ = -1;
            a->replan_ = a->hasDestination_;
        }
        MakeCrowd();
    }

    // --- agents -----------------------------------------------------------------------------------
    static bool Brakes(const NavAgent& a) { return a.isStopped || !a.hasPath_ || a.arrived_; }

    // `largestRadius`: of every agent in the crowd.
    static dtCrowdAgentParams ParamsOf(const NavAgent& a, float largestRadius) {
        const bool brake = Brakes(a);
        dtCrowdAgentParams p{};
        p.radius = std::max(0.05f, a.radius);
        p.height = kAgentHeight;
        p.maxAcceleration = std::max(0.0f, a.acceleration);
        p.maxSpeed = brake ? 0.0f : std::max(0.0f, a.speed);
        // A braking agent neither steers nor avoids: its neighbours matter only once they overlap it, so it
        // looks no further than that. Most of the crowd's time went on stopped ships looking far around.
        p.collisionQueryRange = brake ? p.radius + std::max(largestRadius, p.radius) : p.radius * 8;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        // Avoidance samples velocities up to the top speed: none to sample while braking. It also steers
        // clear of the mesh's edges, so near the end of the path (the crowd's own slow-down zone) it would
        // keep a ship from an end point that lies on an edge, next to an island.
        const bool nearEnd = a.remaining_ < a.stoppingDistance + 2 * p.radius;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                        (brake || nearEnd ? 0 : DT_CROWD_OBSTACLE_AVOIDANCE);
        p.obstacleAvoidanceType = 0;
        p.queryFilterType = 0;
        p.userData = nullptr;
        return p;
    }

    static void PlaceObject(NavAgent& a, const float* pos) {
        Placement& place = a.Place();
        place.SetPosition({pos[0], place.Position().y, pos[2]});
        a.written_ = {pos[0], pos[2]};
    }

    // False when the crowd had to grow (every agent left it) or the agent cannot be placed.
    bool TryJoin(NavAgent& a, bool& grew) {
        grew = false;
        if (!crowd) return false;
        dtPolyRef ref;
        float pos[3];
        if (!NearestAnywhere(a.Place().Position(), ref, pos)) return false;
        largestRadius = std::max(largestRadius, a.radius);
        const dtCrowdAgentParams params = ParamsOf(a, largestRadius);
        int index = crowd->addAgent(pos, &params);
        if (index < 0) {
            Grow();
            grew = true;
            index = crowd->addAgent(pos, &params);
            if (index < 0) return false;
        }
        a.crowdIndex_ = index;
        a.replan_ = a.replan_ || a.hasDestination_;
        PlaceObject(a, pos);
        return true;
    }

    void JoinAll() {
        for (size_t i = 0; i < agents.size(); ++i) {
            if (agents[i]->crowdIndex_ >= 0) continue;
            bool grew = false;
            TryJoin(*agents[i], grew);
            if (grew) i = static_cast<size_t>(-1);  // everyone left the old crowd: again from the first
        }
    }

    bool WarpTo(NavAgent& a, Vec3 position) {
        dtPolyRef ref;
        float pos[3];
        if (!NearestAnywhere(position, ref, pos)) return false;
        a.velocity_ = {};
        a.replan_ = a.hasDestination_;
        if (a.crowdIndex_ < 0) {
            PlaceObject(a, pos);
            return true;
        }
        SetParked(a, kNotParked);
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        ag->corridor.reset(ref, pos);
        dtVcopy(ag->npos, pos);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        ag->boundary.reset();
        ag->topologyOptTime = 0;
        ag->ncorners = 0;
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        ag->targetState = DT_CROWDAGENT_TARGET_NONE;
        PlaceObject(a, pos);
        return true;
    }

    void FailPlan(NavAgent& a) {
        a.hasPath_ = false;
        a.remaining_ = 0;
        crowd->resetMoveTarget(a.crowdIndex_);
    }

    // The whole path at once, so that a request never waits for the crowd's own path queue.
    void Plan(NavAgent& a) {
        a.pathPending_ = a.replan_ = a.arrived_ = false;
        if (!a.hasDestination_) return;
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        const dtPolyRef start = ag->corridor.getFirstPoly();
        dtPolyRef endRef;
        float end[3];
        if (ag->state != DT_CROWDAGENT_STATE_WALKING || !start || !NearestAnywhere(a.destination_, endRef, end)) {
            return FailPlan(a);
        }
        int n = 0;
        query->findPath(start, endRef, ag->npos, end, &filter, path, &n, kMaxPath);
        if (n <= 0) return FailPlan(a);
        const bool partial = path[n - 1] != endRef;
        if (partial) query->closestPointOnPoly(path[n - 1], end, end, nullptr);
        ag->corridor.reset(start, ag->npos);
        ag->corridor.setCorridor(end, path, n);
        ag->boundary.reset();
        ag->partial = partial;
        ag->targetRef = path[n - 1];
        dtVcopy(ag->targetPos, end);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        a.hasPath_ = true;
    }

    // `moved`: the crowd has just steered the agent, so its own corners are fresh; when they reach the end
    // of the path they give the distance without another straight-path search.
    void Measure(NavAgent& a, bool moved) {
        if (!a.hasPath_) {
            a.remaining_ = 0;
            a.arrived_ = false;
            return;
        }
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;  // the crowd is re-planning: keep the last
        const float* cv = ag->cornerVerts;
        const unsigned char* flags = ag->cornerFlags;
        int n = ag->ncorners;
        if (!moved || n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
            n = ag->corridor.findCorners(corners, cornerFlags, cornerPolys, kMaxCorners, query.get(), &filter);
            cv = corners;
            flags = cornerFlags;
        }
        float d = 0;
        const float* from = ag->npos;
        for (int i = 0; i < n; ++i) {
            d += dtVdist(from, &cv[i * 3]);
            from = &cv[i * 3];
        }
        if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(from, ag->corridor.getTarget());
        a.remaining_ = d;
        if (a.stoppingDistance <= 0) {
            a.arrived_ = false;  // the crowd slows it down into the end point by itself
        } else {
            // Braking starts early enough to stand still at the stopping distance, not well inside it; once
            // braking, the agent sets off again only when pushed away.
            const float braking = dtVlenSqr(ag->vel) / (2 * std::max(a.acceleration, 0.01f));
            a.arrived_ = d <= a.stoppingDistance + braking + (a.arrived_ ? kPushedAway : 0.0f);
        }
    }

    static void WriteBack(NavAgent& a, const dtCrowdAgent& ag, float dt) {
        Placement& place = a.Place();
        PlaceObject(a, ag.npos);
        a.velocity_ = {ag.vel[0], 0, ag.vel[2]};
        const float vx = ag.vel[0], vz = ag.vel[2];
        if (dt <= 0 || a.angularSpeed <= 0 || vx * vx + vz * vz < 1e-4f) return;
        const Vec3 f = place.Forward();
        if (f.x * f.x + f.z * f.z < 1e-8f) return;
        const float heading = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
        const float wanted = std::atan2(vx, vz) * Mathf::Rad2Deg;
        const float most = a.angularSpeed * dt;
        const float turn = Mathf::Clamp(Mathf::DeltaAngle(heading, wanted), -most, most);
        if (turn != 0) place.SetRotation(Quat::AngleAxis(turn, Vec3::Up()) * place.Rotation());
    }

    void Warn(NavAgent& a) {
        if (a.warned_) return;
        a.warned_ = true;
        Log::Warning("NavAgent on '" + a.Owner().Path() + "': there is no navigation surface, so it stays put");
    }

    // --- settled agents ---------------------------------------------------------------------------
    static constexpr char kNotParked = 0, kParkedFree = 1, kParkedOnPath = 2;
    bool IsParked(const NavAgent& a) const { return parked[static_cast<size_t>(a.crowdIndex_)] != kNotParked; }
    bool OnPath(const NavAgent& a) const { return parked[static_cast<size_t>(a.crowdIndex_)] == kParkedOnPath; }

    // Every change of an agent's parking goes through here, which keeps the counts.
    void SetParked(const NavAgent& a, char kind) {
        char& was = parked[static_cast<size_t>(a.crowdIndex_)];
        if (was == kind) return;
        parkedCount += (kind != kNotParked) - (was != kNotParked);
        onPathCount += (kind == kParkedOnPath) - (was == kParkedOnPath);
        was = kind;
        ++parkings;
    }

    void Unpark(NavAgent& a) {
        if (a.crowdIndex_ < 0 || !IsParked(a)) return;
        SetParked(a, kNotParked);
        crowd->getEditableAgent(a.crowdIndex_)->state = DT_CROWDAGENT_STATE_WALKING;
    }

    // A braking agent on a path whose update may leave it exactly as it is: snapshot it first.
    static bool MayHold(const dtCrowdAgent& ag) {
        return ag.state == DT_CROWDAGENT_STATE_WALKING && ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
               ag.params.maxSpeed == 0 && !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && !ag.partial &&
               ag.corridor.getLastPoly() == ag.targetRef;
    }

    void Hold(const NavAgent& a, const dtCrowdAgent& ag) {
        Held& h = held[static_cast<size_t>(a.crowdIndex_)];
        h.taken = true;
        h.path.assign(ag.corridor.getPath(), ag.corridor.getPath() + ag.corridor.getPathCount());
        dtVcopy(h.pos, ag.corridor.getPos());
        dtVcopy(h.target, ag.corridor.getTarget());
        dtVcopy(h.center, ag.boundary.getCenter());
        h.nsegs = ag.boundary.getSegmentCount();
        h.ncorners = ag.ncorners;
        std::copy(ag.cornerVerts, ag.cornerVerts + ag.ncorners * 3, h.corners);
        std::copy(ag.cornerFlags, ag.cornerFlags + ag.ncorners, h.cornerFlags);
        std::copy(ag.cornerPolys, ag.cornerPolys + ag.ncorners, h.cornerPolys);
    }

    // The update gave back the agent as it was, bit for bit: the next one would too.
    bool Unchanged(const NavAgent& a, const dtCrowdAgent& ag) const {
        const Held& h = held[static_cast<size_t>(a.crowdIndex_)];
        const float* was = &before[static_cast<size_t>(a.crowdIndex_) * 3];
        return h.taken && MayHold(ag) && SameBits(ag.npos, was, 3) && SameBits(ag.corridor.getPos(), h.pos, 3) &&
               SameBits(ag.corridor.getTarget(), h.target, 3) &&
               static_cast<size_t>(ag.corridor.getPathCount()) == h.path.size() &&
               std::equal(h.path.begin(), h.path.end(), ag.corridor.getPath()) &&
               SameBits(ag.boundary.getCenter(), h.center, 3) && ag.boundary.getSegmentCount() == h.nsegs &&
               ag.ncorners == h.ncorners && SameBits(ag.cornerVerts, h.corners, ag.ncorners * 3) &&
               std::equal(ag.cornerFlags, ag.cornerFlags + ag.ncorners, h.cornerFlags) &&
               std::equal(ag.cornerPolys, ag.cornerPolys + ag.ncorners, h.cornerPolys);
    }

    // After an update: an agent that brakes and did not move in it (by more than float noise) is at a fixed
    // point of the crowd's step for as long as nothing near it moves. Without a path that is all; on one,
    // the update must also have left its path, corners and walls exactly as they were.
    void ParkIfSettled(NavAgent& a, const dtCrowdAgent& ag) {
        const float* was = &before[static_cast<size_t>(a.crowdIndex_) * 3];
        if (!settling || ag.state != DT_CROWDAGENT_STATE_WALKING || ag.params.maxSpeed != 0 || a.pathPending_ || a.replan_) {
            return;
        }
        for (int k = 0; k < 3; ++k) {
            if (ag.vel[k] != 0 || ag.dvel[k] != 0 || ag.nvel[k] != 0) return;
        }
        char kind = kNotParked;
        if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) {
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(ag.npos[k] - was[k]) > kSettled) return;
            }
            kind = kParkedFree;
        } else if (Unchanged(a, ag)) {
            kind = kParkedOnPath;
        } else {
            return;
        }
        SetParked(a, kind);
        ParkedAt& at = parkedAt[static_cast<size_t>(a.crowdIndex_)];
        dtVcopy(at.pos, ag.npos);
        at.radius = ag.params.radius;
        at.range = ag.params.collisionQueryRange;
        at.maxAcceleration = ag.params.maxAcceleration;
        at.height = ag.params.height;
        at.pathOptimizationRange = ag.params.pathOptimizationRange;
        at.separationWeight = ag.params.separationWeight;
        at.updateFlags = ag.params.updateFlags;
        at.targetState = ag.targetState;
        crowd->getEditableAgent(a.crowdIndex_)->state = DT_CROWDAGENT_STATE_INVALID;
    }

    // Before an update, for agents parked on a path: the crowd's step would count their time since the
    // path was last shortened and replanned, and shorten the path of the agent that waited longest once
    // it waited long enough. Those whose wait would reach that take the update; the others' clocks run
    // on here, with the crowd's own sums.
    void CountParkedTime(float dt) {
        if (onPathCount == 0) return;
        for (NavAgent* a : agents) {
            if (a->crowdIndex_ < 0 || !OnPath(*a)) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            if (ag->topologyOptTime + dt >= kTopologyWait) Unpark(*a);
        }
    }
    void RunParkedClocks(float dt) {
        if (onPathCount == 0) return;
        for (NavAgent* a : agents) {
            if (a->crowdIndex_ < 0 || !OnPath(*a)) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            ag->topologyOptTime += dt;
            ag->targetReplanTime += dt;
        }
    }

    // How far an agent may get in one update: its speed after a step of acceleration, and the overlap
    // pushes (a parked agent woken by a push has no speed).
    float Reach(const dtCrowdAgent& ag, float dt) const {
        const float speed = dtVlen(ag.vel) + ag.params.maxAcceleration * dt;
        return speed * dt + kCollisionPushes * (ag.params.radius + largestRadius) + 0.01f * dtVlen(ag.dvel);
    }

    // Before an update: every parked agent that an agent in motion could reach (its neighbours could change),
    // and then those that the woken ones could reach, takes part again. False when no agent takes part at
    // all: the update would change nothing, so it is left out.
    bool WakeNear(float dt) {
        if (parkedCount == 0) return true;  // nobody to wake: not a look at anyone
        waking.clear();
        still.clear();
        for (NavAgent* a : agents) {
            if (a->crowdIndex_ < 0) continue;
            if (IsParked(*a)) still.push_back(a);
            else if (crowd->getAgent(a->crowdIndex_)->state == DT_CROWDAGENT_STATE_WALKING) waking.push_back(a);
        }
        if (still.empty()) return true;
        if (waking.empty()) return false;
        // Every mover against every parked agent is quick for a few; for a fleet, the parked ones are filed
        // by cell and each mover looks at the cells its reach covers. Both wake the same agents: all that a
        // mover, or an agent woken by one, can reach.
        if (waking.size() * still.size() > kPairsBeforeCells) return WakeByCells(dt);
        for (size_t i = 0; i < waking.size(); ++i) {
            const dtCrowdAgent& mover = *crowd->getAgent(waking[i]->crowdIndex_);
            const float reach = Reach(mover, dt);
            for (NavAgent* a : still) {
                if (!IsParked(*a) || !Reaches(mover, reach, At(*a))) continue;
                Unpark(*a);
                waking.push_back(a);
            }
        }
        return true;
    }

    static bool Reaches(const dtCrowdAgent& mover, float reach, const ParkedAt& parked) {
        const float range = std::max(mover.params.radius + parked.radius, parked.range) + reach;
        return !(dtVdist2DSqr(mover.npos, parked.pos) > range * range);
    }
    const ParkedAt& At(const NavAgent& a) const { return parkedAt[static_cast<size_t>(a.crowdIndex_)]; }

    // Cells in order of x, then z.
    static int64_t CellKey(int x, int z) {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(x)) << 32) |
               static_cast<int64_t>(static_cast<uint32_t>(z) ^ 0x80000000u);
    }

    bool WakeByCells(float dt) {
        // Filed again only after an agent was parked or taken out: most steps find the same ones.
        if (filedAt != parkings) {
            filedAt = parkings;
            // The farthest any parked agent can be met from: its own range or its radius and a mover's, plus
            // the mover's reach.
            filedRadius = filedRange = 0;
            for (const NavAgent* a : still) {
                filedRadius = std::max(filedRadius, At(*a).radius);
                filedRange = std::max(filedRange, At(*a).range);
            }
            cell = std::max({2 * filedRadius, filedRange, 0.5f});
            cells.clear();
            for (size_t i = 0; i < still.size(); ++i) {
                const float* q = At(*still[i]).pos;
                cells.push_back({CellKey(static_cast<int>(std::floor(q[0] / cell)), static_cast<int>(std::floor(q[2] / cell))), i});
            }
            std::sort(cells.begin(), cells.end());
        }
        const float stillRadius = filedRadius, stillRange = filedRange;
        for (size_t i = 0; i < waking.size(); ++i) {
            const dtCrowdAgent& mover = *crowd->getAgent(waking[i]->crowdIndex_);
            const float reach = Reach(mover, dt);
            // At least every range Reaches tests, with room for rounding.
            const float r = (std::max(mover.params.radius + stillRadius, stillRange) + reach) * 1.01f + 0.01f;
            const int x0 = static_cast<int>(std::floor((mover.npos[0] - r) / cell));
            const int x1 = static_cast<int>(std::floor((mover.npos[0] + r) / cell));
            const int z0 = static_cast<int>(std::floor((mover.npos[2] - r) / cell));
            const int z1 = static_cast<int>(std::floor((mover.npos[2] + r) / cell));
            for (int x = x0; x <= x1; ++x) {
                auto at = std::lower_bound(cells.begin(), cells.end(), std::pair<int64_t, size_t>{CellKey(x, z0), 0});
                for (; at != cells.end() && at->first <= CellKey(x, z1); ++at) {
                    NavAgent* a = still[at->second];
                    if (!IsParked(*a) || !Reaches(mover, reach, At(*a))) continue;
                    Unpark(*a);
                    waking.push_back(a);
                }
            }
        }
        return true;
    }

    void Step(float dt) {
        EnsureMesh();
        if (!mesh) {
            for (NavAgent* a : agents) Warn(*a);
            return;
        }
        JoinAll();
        largestRadius = 0;
        for (NavAgent* a : agents) largestRadius = std::max(largestRadius, a->radius);
        for (NavAgent* a : agents) {
            if (a->crowdIndex_ < 0) continue;
            const Vec3 p = a->place_->Position();
            if (std::fabs(p.x - a->written_.x) > kMovedElsewhere || std::fabs(p.z - a->written_.y) > kMovedElsewhere) {
                WarpTo(*a, p);
            }
            if (a->pathPending_ || a->replan_) {
                Unpark(*a);
                Plan(*a);
                Measure(*a, false);
            }
            const dtCrowdAgentParams params = ParamsOf(*a, largestRadius);
            dtCrowdAgent* ag = crowd->getEditableAgent(a->crowdIndex_);
            if (IsParked(*a)) {
                const ParkedAt& at = At(*a);  // the crowd's params and target state, as they stand
                const bool same = params.maxSpeed == 0 && params.radius == at.radius &&
                                  params.collisionQueryRange == at.range &&
                                  params.maxAcceleration == at.maxAcceleration;
                if (same && !OnPath(*a) && at.targetState == DT_CROWDAGENT_TARGET_NONE) continue;
                if (same && OnPath(*a) && at.targetState == DT_CROWDAGENT_TARGET_VALID &&
                    params.updateFlags == at.updateFlags && params.height == at.height &&
                    params.pathOptimizationRange == at.pathOptimizationRange &&
                    params.separationWeight == at.separationWeight) {
                    continue;
                }
                Unpark(*a);
            }
            // Setting off again: the wall segments gathered while braking cover the short range only.
            if (ag->params.maxSpeed == 0 && params.maxSpeed > 0) ag->boundary.reset();
            crowd->updateAgentParameters(a->crowdIndex_, &params);
        }
        if (dt > 0) {
            CountParkedTime(dt);
            const bool update = WakeNear(dt);
            RunParkedClocks(dt);
            if (update) {
                for (NavAgent* a : agents) {
                    if (a->crowdIndex_ < 0 || IsParked(*a)) continue;
                    const dtCrowdAgent& ag = *crowd->getAgent(a->crowdIndex_);
                    dtVcopy(&before[static_cast<size_t>(a->crowdIndex_) * 3], ag.npos);
                    held[static_cast<size_t>(a->crowdIndex_)].taken = false;
                    if (settling && MayHold(ag)) Hold(*a, ag);
                }
                crowd->update(dt, nullptr);
            }
        }
        for (NavAgent* a : agents) {
            if (a->crowdIndex_ < 0 || IsParked(*a)) continue;  // a parked agent's object, speed and path stay
            const dtCrowdAgent& ag = *crowd->getAgent(a->crowdIndex_);
            WriteBack(*a, ag, dt);
            Measure(*a, dt > 0);
            if (dt > 0) ParkIfSettled(*a, ag);
        }
    }
};

NavigationWorld::NavigationWorld(Runtime&) : impl_(std::make_unique<Impl>()) {}

NavigationWorld::~NavigationWorld() {
    for (NavSurface* s : impl_->surfaces) s->world_ = nullptr;
    for (NavAgent* a : impl_->agents) {
        a->world_ = nullptr;
        a->crowdIndex_ = -1;
    }
}

NavSurface* NavigationWorld::ActiveSurface() {
    impl_->EnsureMesh();
    return impl_->active;
}

bool NavigationWorld::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    impl_->EnsureMesh();
    if (!impl_->mesh) return false;
    Impl& m = *impl_;
    dtPolyRef startRef, endRef;
    float start[3], end[3];
    if (!m.NearestAnywhere(from, startRef, start) || !m.NearestAnywhere(to, endRef, end)) return false;
    int n = 0;
    m.query->findPath(startRef, endRef, start, end, &m.filter, m.path, &n, kMaxPath);
    if (n <= 0) return false;
    if (m.path[n - 1] != endRef) m.query->closestPointOnPoly(m.path[n - 1], end, end, nullptr);
    int count = 0;
    m.query->findStraightPath(start, end, m.path, n, m.straight, nullptr, nullptr, &count, kMaxPath);
    for (int i = 0; i < count; ++i) corners.push_back(FromDt(&m.straight[i * 3]));
    return count > 0;
}

bool NavigationWorld::SamplePosition(Vec3 position, float maxDistance, Vec3& hit) {
    impl_->EnsureMesh();
    if (!impl_->mesh || !(maxDistance >= 0)) return false;
    dtPolyRef ref;
    float p[3];
    if (!impl_->Nearest(position, maxDistance, ref, p)) return false;
    const float dx = p[0] - position.x, dz = p[2] - position.z;
    if (dx * dx + dz * dz > maxDistance * maxDistance) return false;  // the search box has corners
    hit = FromDt(p);
    return true;
}

size_t NavigationWorld::AgentCount() const {
    return static_cast<size_t>(std::count_if(impl_->agents.begin(), impl_->agents.end(),
                                             [](const NavAgent* a) { return a->crowdIndex_ >= 0; }));
}

size_t NavigationWorld::SettledCount() const {
    return static_cast<size_t>(std::count_if(impl_->agents.begin(), impl_->agents.end(), [this](const NavAgent* a) {
        return a->crowdIndex_ >= 0 && impl_->IsParked(*a);
    }));
}

void NavigationWorld::AfterUpdate(double scaledDt, double) { Step(static_cast<float>(scaledDt)); }

void NavigationWorld::Step(float dt) { impl_->Step(dt); }

void NavigationWorld::Add(NavSurface& surface) {
    surface.world_ = this;
    impl_->surfaces.push_back(&surface);
}

void NavigationWorld::Remove(NavSurface& surface) {
    auto& list = impl_->surfaces;
    list.erase(std::remove(list.begin(), list.end(), &surface), list.end());
    surface.world_ = nullptr;
    // Agents leave a mesh in use at once: the next scene's agents must not join it in the meantime.
    if (impl_->active == &surface) {
        impl_->active = nullptr;
        impl_->Switch(nullptr);
    }
}

void NavigationWorld::Add(NavAgent& agent) {
    agent.world_ = this;
    agent.crowdIndex_ = -1;
    impl_->agents.push_back(&agent);
    impl_->EnsureMesh();
    if (impl_->crowd) {
        bool grew = false;
        impl_->TryJoin(agent, grew);
    }
}

void NavigationWorld::Remove(NavAgent& agent) {
    auto& list = impl_->agents;
    list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
    if (agent.crowdIndex_ >= 0 && impl_->crowd) {
        impl_->SetParked(agent, Impl::kNotParked);
        ++impl_->parkings;  // the parked list shifts
        impl_->crowd->removeAgent(agent.crowdIndex_);
    }
    agent.world_ = nullptr;
    agent.crowdIndex_ = -1;
    agent.velocity_ = {};
    agent.ClearPathState();
}

bool NavigationWorld::RequestPath(NavAgent& agent, Vec3 target) {
    impl_->EnsureMesh();
    if (!impl_->mesh) {
        impl_->Warn(agent);
        return false;
    }
    dtPolyRef ref;
    float p[3];
    if (!impl_->NearestAnywhere(target, ref, p)) return false;
    agent.destination_ = target;
    agent.hasDestination_ = true;
    agent.pathPending_ = true;
    return true;
}

void NavigationWorld::ResetPath(NavAgent& agent) {
    agent.ClearPathState();
    if (agent.crowdIndex_ >= 0 && impl_->crowd) {
        impl_->Unpark(agent);  // parked on the path it drops: the crowd's next step cuts its corridor
        impl_->crowd->resetMoveTarget(agent.crowdIndex_);
    }
}

void NavigationWorld::SetSettling(bool on) {
    impl_->settling = on;
    if (on) return;
    for (NavAgent* a : impl_->agents) impl_->Unpark(*a);
}

bool NavigationWorld::Warp(NavAgent& agent, Vec3 position) {
    impl_->EnsureMesh();
    if (impl_->mesh && impl_->WarpTo(agent, position)) return true;
    const Vec3 p = agent.Place().Position();
    agent.Place().SetPosition({position.x, p.y, position.z});
    agent.written_ = {position.x, position.z};
    return false;
}

}  // namespace kv
