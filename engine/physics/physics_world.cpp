// Sections: Bullet shapes - entries - the world's state - transform sync - queries - triggers - bodies -
// registration.
//
// Bullet keeps every enabled collider in a dynamic AABB tree (btDbvtBroadphase), one tree per layer, that
// the queries and the trigger search walk for candidates: a query walks only the trees of its mask, so a
// search for the one player among a hundred enemies meets one candidate, not a hundred. A sphere query
// over a layer of few colliders, or of many that lie in the order they were made, reads the layer's list
// instead of its tree (see CollectSphere). The queries then test each candidate exactly against its
// primitive (WorldShape); trigger pairs, which may be any two shapes, are confirmed by Bullet's own narrow
// phase.

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletCollisionCommon.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/same_bits.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/world_shape.h"

namespace kv {
namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }

bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

constexpr float kMaxRayLength = 1e6f;
// Bullet's narrow phase misbehaves on shapes of zero size (a mine scaling in from nothing).
constexpr float kMinBulletSize = 1e-4f;

// --- Bullet shapes ----------------------------------------------------------------------------------

// One collider's Bullet shape, rebuilt in place when its world size changes (scale animations do this
// every frame), so that resizing allocates nothing.
class BulletShape {
public:
    BulletShape() = default;
    BulletShape(const BulletShape&) = delete;
    BulletShape& operator=(const BulletShape&) = delete;
    ~BulletShape() { Clear(); }

    btCollisionShape* Get() const { return shape_; }

    void Build(const WorldShape& w) {
        Clear();
        switch (w.kind) {
            case ColliderShape::Box: {
                const Vec3 h = Vec3::Max(w.halfExtents, {kMinBulletSize, kMinBulletSize, kMinBulletSize});
                auto* box = new (storage_) btBoxShape(Bt(h));
                box->setMargin(0);  // the default margin rounds the corners off
                shape_ = box;
                break;
            }
            case ColliderShape::Sphere:
                shape_ = new (storage_) btSphereShape(std::max(w.radius, kMinBulletSize));
                break;
            case ColliderShape::Capsule:
                shape_ = new (storage_) btCapsuleShape(std::max(w.radius, kMinBulletSize), 2 * w.halfSegment);
                break;
        }
    }

private:
    void Clear() {
        if (shape_) shape_->~btCollisionShape();
        shape_ = nullptr;
    }

    static constexpr size_t kSize = std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape)});
    alignas(16) unsigned char storage_[kSize];
    btCollisionShape* shape_ = nullptr;
};

// --- entries ----------------------------------------------------------------------------------------

struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

// Read through the placement's getters: that leaves the placement derived, so that its watchers hear of
// its next change.
Pose WorldPose(const Placement& p) { return {p.Position(), p.Rotation(), p.LossyScale()}; }

// A collider's authored dimensions, compared at sync to notice edits.
Vec3 Dimensions(const Collider& c, ColliderShape kind) {
    switch (kind) {
        case ColliderShape::Box: return static_cast<const BoxCollider&>(c).Size();
        case ColliderShape::Sphere: return {static_cast<const SphereCollider&>(c).Radius(), 0, 0};
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            return {capsule.Radius(), capsule.Height(), 0};
        }
    }
    return {};
}

// What a sync made of a collider's placement and fields: its world shape, Bullet's transform and the box
// filed in the tree.
struct Synced {
    Pose pose;
    Vec3 center{};
    Vec3 dimensions{};
    WorldShape shape;
    btTransform transform;
    btVector3 lo, hi;
};

// An entry watches its collider's placement: a move (of it or of anything above it) or a change of layer
// puts it on the world's list of entries to sync, so a sync reads only what changed.
// What a query reads of a candidate comes first, in two cache lines; Bullet's parts come after.
struct Entry final : PlacementWatcher {
    void PlacementChanged() override;

    uint64_t order = 0;  // the collider's creation sequence: the order of every result
    Collider* collider = nullptr;
    int layer = -1;
    bool trigger = false;  // the collider's, kept here so that queries need not look at the collider
    bool listed = false;   // on the world's list of changed entries, not synced since
    ColliderShape kind = ColliderShape::Sphere;
    WorldShape shape;
    std::vector<Entry*>* changed = nullptr;  // the world's list
    int triggerSlot = -1;  // where it stands in the world's list of triggers
    btBroadphaseProxy* proxy = nullptr;  // in the tree of `layer`; its client is the entry itself
    btCollisionObject object;
    BulletShape bulletShape;
    // What the last sync read, so that an unchanged collider costs one comparison.
    Pose pose;
    Vec3 center{};
    Vec3 dimensions{};
    bool reportedBadPlace = false;
    int layerSlot = -1;  // where it stands in its layer's list (Impl::members)
    // The sync before the last one, for a collider that goes back to where it was then (a ship whose turn
    // swaps it between two rotations a float step apart every frame): it gets what that sync made.
    bool placed = false;  // the last sync made a finite shape of a finite place
    bool hasBefore = false;
    bool returns = false;  // has gone back to where it was a sync before: `before` holds all, not only the place
    Synced before;
};

void Entry::PlacementChanged() {
    if (listed) return;
    listed = true;
    changed->push_back(this);
}

// Whether Bullet's shape for one serves the other.
bool SameSize(const WorldShape& a, const WorldShape& b) {
    return Same(a.halfExtents, b.halfExtents) && a.radius == b.radius && a.halfSegment == b.halfSegment;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const WorldShape& w) {
    return Finite(w.center) && Finite(w.halfExtents) && std::isfinite(w.radius) && std::isfinite(w.halfSegment) &&
           std::isfinite(w.rotation.x) && std::isfinite(w.rotation.y) && std::isfinite(w.rotation.z) &&
           std::isfinite(w.rotation.w);
}

Entry& EntryOf(const btBroadphaseProxy* proxy) {
    return *static_cast<Entry*>(proxy->m_clientObject);
}

// The entry's layer is its object's at the last sync, and a layer change forces a sync before the next query.
bool Passes(const Entry& e, LayerBits mask, QueryTriggers triggers) {
    if (triggers == QueryTriggers::Ignore && e.trigger) return false;
    return mask.Contains(e.layer);
}

// What the queries read of a candidate first, kept in its proxy (whose group and mask Bullet reads only for
// the pairs of its own world and caches, which these trees never make): the creation order, times two, plus
// one for a trigger. A query's walk through a tree then reads only the proxies it meets, and the results
// sort on it alone.
uint64_t KeyOf(const Entry& e) { return e.order * 2 + (e.trigger ? 1 : 0); }
uint64_t KeyOf(const btBroadphaseProxy& p) {
    return uint64_t{static_cast<uint32_t>(p.m_collisionFilterGroup)} |
           uint64_t{static_cast<uint32_t>(p.m_collisionFilterMask)} << 32;
}
void Mark(btBroadphaseProxy& p, uint64_t key) {
    p.m_collisionFilterGroup = static_cast<int>(static_cast<uint32_t>(key));
    p.m_collisionFilterMask = static_cast<int>(static_cast<uint32_t>(key >> 32));
}

// A query's candidate: its entry and its key.
struct Hit {
    uint64_t key;
    Entry* entry;
};
bool ByKey(const Hit& a, const Hit& b) { return a.key < b.key; }

// The boxes of a layer's colliders as its tree holds them, seen from above, in the order of the layer's
// member list (creation order). A power of two in size, so that a layer's is found with a shift.
struct alignas(256) Boxes {
    // The highs negated, so that one comparison of four lanes rejects a box (see Apart).
    struct alignas(16) Box {
        float lx, lz, nhx, nhz;
    };
    std::vector<Box> boxes;

    size_t Count() const { return boxes.size(); }
    static Box Of(const btVector3& lo, const btVector3& hi) { return {lo.x(), lo.z(), -hi.x(), -hi.z()}; }
    void Insert(size_t i, const btVector3& lo, const btVector3& hi) {
        boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(i), Of(lo, hi));
        indexed = blocked = false;
    }
    void Set(size_t i, const btVector3& lo, const btVector3& hi) {
        const Box b = Of(lo, hi);
        boxes[i] = b;
        indexed = false;
        if (blocked) Grow(i / kBlock, b);
    }
    // Closing the holes left by colliders gone: box `from` to `to` (not after), then the first `n` kept.
    void Move(size_t from, size_t to) { boxes[to] = boxes[from]; }
    void Keep(size_t n) {
        boxes.resize(n);
        indexed = blocked = false;
    }
    // The first box from `from` on that the query's box (its highs, then its lows negated, as Query makes
    // them) may meet, or Count(): a box is passed over only when a comparison proves it apart, which one
    // with a NaN never does, as in Bullet's own test. Height is not compared: the shape test decides.
    // Runs of kBlock boxes (neighbours, as ships made together tend to be) are passed over at once when the
    // box around them is apart.
    static std::array<float, 4> Query(Vec3 lo, Vec3 hi) { return {hi.x, hi.z, -lo.x, -lo.z}; }
    // Whether a scan pays: the boxes around the runs, seen from above, cover not many times what all the
    // boxes cover together (ships made together lie together). A layer made in no order of place (a field
    // of rocks) would be scanned whole; its tree serves it better. Judged when the runs are made.
    bool ScanPays() {
        if (!blocked) MakeBlocks();
        return pays;
    }
    size_t NextMeeting(size_t from, const std::array<float, 4>& q) {
        if (!blocked) MakeBlocks();
        const size_t n = boxes.size();
        while (from < n) {
            const size_t block = from / kBlock;
            const size_t end = std::min(n, (block + 1) * kBlock);
            if (Apart(blocks[block], q)) {
                from = end;
                continue;
            }
            if (grown[block] >= kBlock) {  // grown by many moves since made: made again from the boxes it holds
                Tighten(block);
                if (Apart(blocks[block], q)) {
                    from = end;
                    continue;
                }
            }
            if (const size_t i = Scan(from, end, q); i < end) return i;
            from = end;
        }
        return n;
    }
    // Bit i set for each box i (at most 32) that may meet the ball's (and so for every collider that may touch
    // it), from a coarse index: the span the boxes cover along the axis they spread over most, cut into
    // kCells cells, and for each cell the boxes that a ball centred in it, of a radius up to `reach`, may
    // meet along that axis. Ten players strung out over a thousand ships leave each enemy's search one of
    // them to test instead of ten. The index is made again at the first query after any box changed, or
    // with a larger radius than any before.
    uint32_t Near(Vec3 center, float radius) {
        if (!indexed || radius > reach) Index(radius);
        return mayMeet[Cell(alongZ ? center.z : center.x)];
    }

private:
    static constexpr size_t kBlock = 16;
    std::vector<Box> blocks;     // around each run of kBlock boxes: the least of their lows and negated highs
    std::vector<uint8_t> grown;  // how many of a block's boxes were set since it was made (up to kBlock)
    bool blocked = false;
    bool pays = false;

    static bool Apart(const Box& b, const std::array<float, 4>& q) {
        return b.lx > q[0] || b.lz > q[1] || b.nhx > q[2] || b.nhz > q[3];
    }
    static Box Least(const Box& a, const Box& b) {
        return {std::min(a.lx, b.lx), std::min(a.lz, b.lz), std::min(a.nhx, b.nhx), std::min(a.nhz, b.nhz)};
    }
    void Grow(size_t block, const Box& b) {
        blocks[block] = Least(blocks[block], b);
        if (grown[block] < kBlock) ++grown[block];
    }
    void Tighten(size_t block) {
        const size_t end = std::min(boxes.size(), (block + 1) * kBlock);
        Box around = boxes[block * kBlock];
        for (size_t i = block * kBlock + 1; i < end; ++i) around = Least(around, boxes[i]);
        blocks[block] = around;
        grown[block] = 0;
    }
    void MakeBlocks() {
        blocked = true;
        const size_t count = (boxes.size() + kBlock - 1) / kBlock;
        blocks.resize(count);
        grown.resize(count);
        for (size_t b = 0; b < count; ++b) Tighten(b);
        auto area = [](const Box& b) { return (double{-b.nhx} - b.lx) * (double{-b.nhz} - b.lz); };
        double runs = 0;
        Box all = count ? blocks[0] : Box{};
        for (const Box& b : blocks) {
            runs += area(b);
            all = Least(all, b);
        }
        pays = runs <= area(all) * std::max(4.0, static_cast<double>(count) / 4);
    }
    // The first box of [from, end) that may meet, or end.
    size_t Scan(size_t from, size_t end, const std::array<float, 4>& q) const {
        const Box* b = boxes.data();
        size_t i = from;
#if defined(__SSE2__)
        const __m128 query = _mm_loadu_ps(q.data());
        for (; i + 4 <= end; i += 4) {
            const __m128 a0 = _mm_cmpgt_ps(_mm_load_ps(&b[i].lx), query);
            const __m128 a1 = _mm_cmpgt_ps(_mm_load_ps(&b[i + 1].lx), query);
            const __m128 a2 = _mm_cmpgt_ps(_mm_load_ps(&b[i + 2].lx), query);
            const __m128 a3 = _mm_cmpgt_ps(_mm_load_ps(&b[i + 3].lx), query);
            // Each box's four rejections folded into one lane, boxes 0 to 3.
            const __m128 lo = _mm_or_ps(_mm_unpacklo_ps(a0, a1), _mm_unpackhi_ps(a0, a1));
            const __m128 hi = _mm_or_ps(_mm_unpacklo_ps(a2, a3), _mm_unpackhi_ps(a2, a3));
            const __m128 apart = _mm_or_ps(_mm_movelh_ps(lo, hi), _mm_movehl_ps(hi, lo));
            const int kept = ~_mm_movemask_ps(apart) & 0xf;
            if (kept != 0) return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(kept)));
        }
#endif
        for (; i < end; ++i) {
            if (!Apart(b[i], q)) return i;
        }
        return end;
    }
    static constexpr size_t kCells = 32;
    static constexpr size_t kNaN = kCells;  // where a ball of NaNs goes: every box, as Bullet's test has it
    bool indexed = false;
    bool alongZ = false;
    float reach = 0;
    float origin = 0, scale = 0;
    std::array<uint32_t, kCells + 1> mayMeet{};

    // Infinities go to the end cells.
    size_t Cell(float v) const {
        const float t = (v - origin) * scale;
        if (t > 0) return t < kCells - 1 ? static_cast<size_t>(static_cast<int>(t)) : kCells - 1;
        return t == t ? 0 : kNaN;
    }
    void Index(float radius) {
        indexed = true;
        reach = std::max(reach, radius);
        const size_t n = Count();
        const uint32_t all = n == 32 ? ~uint32_t{0} : (uint32_t{1} << n) - 1;
        mayMeet.fill(all);
        constexpr float kFar = std::numeric_limits<float>::infinity();
        float minX = kFar, maxX = -kFar, minZ = kFar, maxZ = -kFar;
        bool finite = true;
        for (const Box& b : boxes) {
            const float hx = -b.nhx, hz = -b.nhz;
            finite = finite && std::isfinite(b.lx) && std::isfinite(hx) && std::isfinite(b.lz) && std::isfinite(hz);
            minX = std::min(minX, b.lx), maxX = std::max(maxX, hx);
            minZ = std::min(minZ, b.lz), maxZ = std::max(maxZ, hz);
        }
        alongZ = maxZ - minZ > maxX - minX;
        origin = alongZ ? minZ : minX;
        const float span = alongZ ? maxZ - minZ : maxX - minX;
        scale = kCells / span;
        if (!finite || !(span > 0) || !std::isfinite(span) || !std::isfinite(scale)) {
            origin = scale = 0;  // no index: every cell holds every box
            return;
        }
        // Box i may meet a ball centred from lo - reach to hi + reach; the slack, far above the roundings of
        // those sums and of the query's own, keeps every centre that meets inside its cells.
        std::array<uint32_t, kCells> starts{}, ends{};
        for (size_t i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            const float lo = alongZ ? b.lz : b.lx, hi = -(alongZ ? b.nhz : b.nhx);
            const float slack = 1e-5f * (std::fabs(lo) + std::fabs(hi) + 2 * reach) + 1e-30f;
            starts[Cell(lo - reach - slack)] |= uint32_t{1} << i;
            ends[Cell(hi + reach + slack)] |= uint32_t{1} << i;
        }
        uint32_t open = 0;
        for (size_t c = 0; c < kCells; ++c) {
            open |= starts[c];
            mayMeet[c] = open;
            open &= ~ends[c];
        }
    }
};

static_assert(sizeof(Boxes) == 256);

constexpr int kLayers = 32;

struct PairKey {
    uint64_t low = 0, high = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct TouchingPair {
    PairKey key;
    Entry* first;   // a trigger: its object is told first
    Entry* second;
};

// Bullet reports contact points up to its breaking distance apart; only touching ones count.
struct TouchTest : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) touching = true;
        return 0;
    }
};

btDefaultCollisionConstructionInfo SmallPools() {
    // Algorithms and manifolds live only for one pair test; the default pools of 4096 would waste megabytes
    // per world.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}

}  // namespace

// --- the world's state ------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    explicit Impl(Runtime& r)
        : runtime(r), config(SmallPools()), dispatcher(&config), unused(&noPairs),
          world(&dispatcher, &unused, &config) {}

    Runtime& runtime;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btNullPairCache noPairs;
    btDbvtBroadphase unused;  // the collision world wants one; objects live in the per-layer trees
    // Only the pair tests of triggers use the collision world; no object is added to it.
    btCollisionWorld world;
    std::array<std::unique_ptr<btDbvtBroadphase>, kLayers> trees;  // made when a layer gets its first collider
    uint32_t treeLayers = 0;                                        // the layers that have a tree
    std::array<int, kLayers> leavesAtRebuild{};                     // each tree's size when last rebuilt
    // Each tree's colliders, in creation order: a sphere query over a layer of a few (the player's) tests
    // them one by one instead of walking the tree, and one over a larger layer scans their boxes.
    std::array<std::vector<Entry*>, kLayers> members;
    std::array<Boxes, kLayers> boxes;  // each member's box in its tree, in the same order
    bool scans = true;                 // a larger layer's boxes scanned instead of its tree walked
    uint64_t layerChanges = 0;  // SceneObject::LayerChanges() at the last full sync
    uint32_t holed = 0;         // layers whose member lists hold nulls where colliders left (see Close)

    std::vector<std::unique_ptr<Entry>> entries;  // in the world; a collider's slot_ indexes this
    std::vector<std::unique_ptr<Entry>> spare;    // reused by the next collider to join
    std::vector<Entry*> joined;                   // joined since the last full sync
    std::vector<Entry*> changed;                  // moved or re-layered since their last sync (Entry::listed)
    std::vector<Entry*> triggerList;              // in no order (the entries found are sorted)
    std::vector<PhysicsBody*> bodies;             // creation order
    uint64_t syncedAt = ~uint64_t{0};  // the runtime's PlacementChanges() at the last full sync

    std::vector<PairKey> touching;  // trigger pairs touching after the last step, sorted
    std::vector<TouchingPair> found;
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
    std::vector<Ref<Component>> listeners;

    std::vector<Hit> hits;
    std::vector<Entry*> candidates;
    std::deque<std::vector<Collider*>> visiting;  // per nesting depth of visitor queries; a deque keeps them put
    size_t visitDepth = 0;

    btDbvtBroadphase& Tree(int layer);
    void SetAabb(Entry& e);
    void File(Entry& e, const btVector3& lo, const btVector3& hi);
    void Leave(Entry& e);
    void Close(int layer);
    template <class Visit>
    void ForEachTree(LayerBits mask, Visit&& visit);
    void SyncEntry(Entry& e, bool force);
    void Reshape(Entry& e);
    void SyncChanged();
    void SetTrigger(Entry& e, bool trigger);
    void PrepareForQuery();
    // Into `hits`, in creation order: the colliders touching the ball, or (not exact) those whose boxes
    // meet the ball's box, a superset to be tested one by one.
    void CollectSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers, bool exact = true);
    // FirstOverlap over one layer of more than kFewMembers.
    [[gnu::noinline]] bool FirstScanned(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers,
                                        ColliderVisitor accept, Collider*& first);
    void FindTriggerEntries();
    void Tell(const Ref<Collider>& self, const Ref<Collider>& other);
    void MoveBodies();
};

// --- per-layer trees ---------------------------------------------------------------------------------

// Up to this many, a layer's colliders are tested one by one instead of walking its tree (ten players of a
// thousand ships: a walk cost three times the loop); above kVeryFew, only those its boxes' index leaves.
constexpr size_t kVeryFew = 4;
constexpr size_t kFewMembers = 32;

btDbvtBroadphase& PhysicsWorld::Impl::Tree(int layer) {
    auto& tree = trees[static_cast<size_t>(layer)];
    if (!tree) {
        tree = std::make_unique<btDbvtBroadphase>(&noPairs);
        treeLayers |= LayerBits::Of(layer).value;
        // Pairs are never read from the broadphase: the trigger search asks the trees directly.
        tree->m_deferedcollide = true;
    }
    return *tree;
}

// The box Bullet's own world would file it under: the shape's bounds grown by the contact threshold.
void PhysicsWorld::Impl::SetAabb(Entry& e) {
    btVector3 lo, hi;
    e.object.getCollisionShape()->getAabb(e.object.getWorldTransform(), lo, hi);
    const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= grow;
    hi += grow;
    File(e, lo, hi);
}

// Into the tree of its object's layer, moving it there if it changed layer.
void PhysicsWorld::Impl::File(Entry& e, const btVector3& lo, const btVector3& hi) {
    const int layer = e.collider->Owner().Layer();
    if (e.proxy && layer == e.layer) {
        btDbvtBroadphase& tree = Tree(layer);
        auto* proxy = static_cast<btDbvtProxy*>(e.proxy);
        // What Bullet's setAabb comes to for a box still inside its leaf's grown volume: the box kept, the
        // tree untouched. It would also move the proxy to the end of its stage's list, which only its own
        // pair search reads, and these trees never run one.
        if (proxy->stage == tree.m_stageCurrent && proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
            proxy->m_aabbMin = lo;
            proxy->m_aabbMax = hi;
        } else {
            tree.setAabb(e.proxy, lo, hi, &dispatcher);
        }
        boxes[static_cast<size_t>(layer)].Set(static_cast<size_t>(e.layerSlot), lo, hi);
        return;
    }
    Leave(e);
    e.layer = layer;
    btDbvtBroadphase& tree = Tree(layer);
    e.proxy = tree.createProxy(lo, hi, e.object.getCollisionShape()->getShapeType(), &e, 1, -1, &dispatcher);
    Mark(*e.proxy, KeyOf(e));
    // In creation order: a collider made last goes at the end, one switched on again shifts the younger.
    Close(layer);
    auto& list = members[static_cast<size_t>(layer)];
    const auto at = std::upper_bound(list.begin(), list.end(), e.order, [](uint64_t order, const Entry* m) { return order < m->order; });
    const size_t slot = static_cast<size_t>(at - list.begin());
    list.insert(at, &e);
    for (size_t i = slot; i < list.size(); ++i) list[i]->layerSlot = static_cast<int>(i);
    boxes[static_cast<size_t>(layer)].Insert(slot, lo, hi);
    e.object.setBroadphaseHandle(e.proxy);
    // Leaves inserted one by one in the order they lie (fleets in a row, reefs along a coast) chain the tree
    // into a list that every query walks down; rebuilding it each time it doubles keeps it shallow, at an
    // amortised constant cost per collider. Results never depend on the tree's shape: they are sorted.
    int& rebuiltAt = leavesAtRebuild[static_cast<size_t>(layer)];
    const int leaves = tree.m_sets[0].m_leaves;
    if (leaves < rebuiltAt / 2) rebuiltAt = leaves;
    if (leaves >= 4 && leaves >= 2 * rebuiltAt) {
        tree.optimize();
        rebuiltAt = leaves;
    }
}

void PhysicsWorld::Impl::Close(int layer) {
    if ((holed & LayerBits::Of(layer).value) == 0) return;
    holed &= ~LayerBits::Of(layer).value;
    auto& list = members[static_cast<size_t>(layer)];
    Boxes& b = boxes[static_cast<size_t>(layer)];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[kept] = list[i];
        list[kept]->layerSlot = static_cast<int>(kept);
        b.Move(i, kept);
        ++kept;
    }
    list.resize(kept);
    b.Keep(kept);
}

void PhysicsWorld::Impl::Leave(Entry& e) {
    if (!e.proxy) return;
    // A hole, closed before the layer is next read or joined: a scene taken down collider by collider in
    // creation order would otherwise shift the whole list each time.
    members[static_cast<size_t>(e.layer)][static_cast<size_t>(e.layerSlot)] = nullptr;
    holed |= LayerBits::Of(e.layer).value;
    e.layerSlot = -1;
    Tree(e.layer).destroyProxy(e.proxy, &dispatcher);
    e.proxy = nullptr;
    e.object.setBroadphaseHandle(nullptr);
    e.layer = -1;
}

// Lowest layer first.
template <class Visit>
void PhysicsWorld::Impl::ForEachTree(LayerBits mask, Visit&& visit) {
    for (uint32_t bits = treeLayers & mask.value; bits != 0; bits &= bits - 1) {
        visit(*trees[static_cast<size_t>(std::countr_zero(bits))]);
    }
}

// --- transform sync ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::SyncEntry(Entry& e, bool force) {
    e.listed = false;
    const Collider& c = *e.collider;
    const Placement& place = c.Owner().Place();
    const Vec3 dims = Dimensions(c, e.kind);
    const Pose pose = WorldPose(place);
    // A collider whose object changed layer moves to that layer's tree, placed or not.
    if (e.proxy && c.Owner().Layer() != e.layer) SetAabb(e);
    if (!force && Same(pose.position, e.pose.position) && Same(pose.rotation, e.pose.rotation) &&
        Same(pose.scale, e.pose.scale) && Same(c.Center(), e.center) && Same(dims, e.dimensions)) {
        return;
    }
    const bool back = !force && e.hasBefore && SameBits(pose, e.before.pose) && SameBits(c.Center(), e.before.center) &&
                      SameBits(dims, e.before.dimensions);
    if (back && e.returns) {
        // Back where it was a sync ago: that sync's shape, transform and box are what a fresh one makes. The
        // two trade places, so that the one left is the one before again.
        const bool resized = !SameSize(e.shape, e.before.shape);
        std::swap(e.pose, e.before.pose);
        std::swap(e.center, e.before.center);
        std::swap(e.dimensions, e.before.dimensions);
        std::swap(e.shape, e.before.shape);
        if (resized) Reshape(e);
        const btTransform transform = e.object.getWorldTransform();
        e.object.setWorldTransform(e.before.transform);
        e.before.transform = transform;
        const btVector3 lo = e.proxy->m_aabbMin, hi = e.proxy->m_aabbMax;
        File(e, e.before.lo, e.before.hi);
        e.before.lo = lo;
        e.before.hi = hi;
        return;
    }
    // The first time back, worked out afresh: from then on the entry keeps all that each sync made.
    if (back) e.returns = true;
    const WorldShape shape = WorldShape::Of(c, pose.position, pose.rotation, pose.scale);
    const bool finite = Finite(shape);
    if (!finite) {
        // A NaN in Bullet's tree would hide other colliders from every query; keep the last good place.
        if (!e.reportedBadPlace) Log::Error("collider " + c.DebugName() + " has a non-finite placement or size");
        e.reportedBadPlace = true;
        if (!force) return;
    }
    e.hasBefore = e.placed && e.proxy;
    if (e.hasBefore) {
        e.before.pose = e.pose;
        e.before.center = e.center;
        e.before.dimensions = e.dimensions;
        if (e.returns) {
            e.before.shape = e.shape;
            e.before.transform = e.object.getWorldTransform();
            e.before.lo = e.proxy->m_aabbMin;
            e.before.hi = e.proxy->m_aabbMax;
        }
    }
    e.placed = finite;
    const WorldShape made = finite ? shape : WorldShape{};
    const bool resized = force || !SameSize(e.shape, made);
    e.pose = pose;
    e.center = c.Center();
    e.dimensions = dims;
    e.shape = made;
    if (resized) Reshape(e);
    e.object.setWorldTransform(btTransform(Bt(e.shape.rotation), Bt(e.shape.center)));
    if (e.proxy) SetAabb(e);
}

// Bullet's shape made anew for the world shape's size.
void PhysicsWorld::Impl::Reshape(Entry& e) {
    e.bulletShape.Build(e.shape);
    e.object.setCollisionShape(e.bulletShape.Get());
}

// Placements, layers and the colliders' own fields tell their entries when they change; only those are
// read again. A moved leaf is taken out of Bullet's tree and put back in; measured over long wandering,
// extra balancing passes bought nothing, nor did rebuilding the tree after a load (tens of milliseconds).
void PhysicsWorld::Impl::SyncChanged() {
    // A thousand ships spread the chain a sync reads (entry, collider, object and placement) over memory
    // that a frame has left: each is fetched some entries ahead, each from what the one before brought.
    const size_t n = changed.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 6 < n) {
            const Entry* ahead = changed[i + 6];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->pose);
        }
        if (i + 3 < n) {
            const Entry* ahead = changed[i + 3];
            if (ahead->listed && ahead->collider) {
                __builtin_prefetch(ahead->collider);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead->collider) + 64);
                __builtin_prefetch(ahead->proxy);
            }
        }
        if (i + 1 < n) {
            const Entry* ahead = changed[i + 1];
            if (ahead->listed && ahead->collider) {
                const Placement& place = ahead->collider->Owner().Place();
                __builtin_prefetch(&place);
                __builtin_prefetch(reinterpret_cast<const char*>(&place) + 64);
                if (ahead->proxy) __builtin_prefetch(static_cast<const btDbvtProxy*>(ahead->proxy)->leaf);
            }
        }
        Entry* e = changed[i];
        if (e->listed) SyncEntry(*e, false);
    }
    changed.clear();
    joined.clear();
    layerChanges = SceneObject::LayerChanges();
}

void PhysicsWorld::Impl::SetTrigger(Entry& e, bool trigger) {
    if (trigger && e.triggerSlot < 0) {
        e.triggerSlot = static_cast<int>(triggerList.size());
        triggerList.push_back(&e);
    } else if (!trigger && e.triggerSlot >= 0) {
        triggerList[static_cast<size_t>(e.triggerSlot)] = triggerList.back();
        triggerList[static_cast<size_t>(e.triggerSlot)]->triggerSlot = e.triggerSlot;
        triggerList.pop_back();
        e.triggerSlot = -1;
    }
    e.trigger = trigger;
    if (e.proxy) Mark(*e.proxy, KeyOf(e));
}

void PhysicsWorld::Impl::PrepareForQuery() {
    // Outside the frame loop (tests, tools, the bot between frames) nothing counts the moments: always sync.
    if (syncedAt != runtime.PlacementChanges() || !runtime.InFrame() || layerChanges != SceneObject::LayerChanges()) {
        SyncChanged();
        syncedAt = runtime.PlacementChanges();
        return;
    }
    // A collider that joined in this phase may have been placed after it joined (spawn, then move).
    for (Entry* e : joined) SyncEntry(*e, false);
    joined.clear();
}

// --- queries ----------------------------------------------------------------------------------------

void PhysicsWorld::Impl::CollectSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers, bool exact) {
    struct Collect : btBroadphaseAabbCallback {
        std::vector<Hit>* out;
        Vec3 center;
        float radius;
        QueryTriggers triggers;
        bool exact;
        bool process(const btBroadphaseProxy* proxy) override {
            // A tree's colliders are on its layer, one of the mask's; the entry is read by the exact test alone.
            const uint64_t key = KeyOf(*proxy);
            if (triggers == QueryTriggers::Ignore && (key & 1) != 0) return true;
            Entry& e = EntryOf(proxy);
            if (!exact || e.shape.TouchesSphere(center, radius)) out->push_back({key, &e});
            return true;
        }
    };
    PrepareForQuery();
    hits.clear();
    radius = std::max(0.0f, radius);
    const Vec3 reach{radius, radius, radius};
    for (uint32_t bits = treeLayers & mask.value; bits != 0; bits &= bits - 1) {
        const int layer = std::countr_zero(bits);
        Close(layer);
        // Every collider that touches the ball lies in the box the tree is asked about, so testing the few
        // of a small layer directly finds the same ones.
        const auto& few = members[static_cast<size_t>(layer)];
        if (few.size() <= kVeryFew) {
            for (Entry* e : few) {
                if (Passes(*e, mask, triggers) && (!exact || e->shape.TouchesSphere(center, radius))) {
                    hits.push_back({KeyOf(*e), e});
                }
            }
        } else if (few.size() <= kFewMembers) {
            static_assert(kFewMembers <= 32, "one bit a member");
            // As the few above, only for those the boxes' index leaves.
            for (uint32_t near = boxes[static_cast<size_t>(layer)].Near(center, radius); near != 0; near &= near - 1) {
                Entry* e = few[static_cast<size_t>(std::countr_zero(near))];
                if (Passes(*e, mask, triggers) && (!exact || e->shape.TouchesSphere(center, radius))) {
                    hits.push_back({KeyOf(*e), e});
                }
            }
        } else if (scans && boxes[static_cast<size_t>(layer)].ScanPays()) {
            Boxes& b = boxes[static_cast<size_t>(layer)];
            const auto q = Boxes::Query(center - reach, center + reach);
            for (size_t i = b.NextMeeting(0, q); i < few.size(); i = b.NextMeeting(i + 1, q)) {
                Entry* e = few[i];
                if (triggers == QueryTriggers::Ignore && e->trigger) continue;
                if (!exact || e->shape.TouchesSphere(center, radius)) hits.push_back({KeyOf(*e), e});
            }
        } else {
            Collect collect;
            collect.out = &hits;
            collect.center = center;
            collect.radius = radius;
            collect.triggers = triggers;
            collect.exact = exact;
            trees[static_cast<size_t>(layer)]->aabbTest(Bt(center - reach), Bt(center + reach), collect);
        }
    }
    if (hits.size() > 1) std::sort(hits.begin(), hits.end(), ByKey);
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers,
                                 std::vector<Collider*>& out) {
    impl_->CollectSphere(center, radius, mask, triggers);
    out.clear();
    for (const Hit& h : impl_->hits) out.push_back(h.entry->collider);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::span<Collider*> buffer, LayerBits mask,
                                QueryTriggers triggers) {
    impl_->CollectSphere(center, radius, mask, triggers);
    const size_t n = std::min(buffer.size(), impl_->hits.size());
    for (size_t i = 0; i < n; ++i) buffer[i] = impl_->hits[i].entry->collider;
    for (size_t i = n; i < buffer.size(); ++i) buffer[i] = nullptr;
    return static_cast<int>(n);
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers,
                                ColliderVisitor visit) {
    Impl& w = *impl_;
    w.CollectSphere(center, radius, mask, triggers);
    // A list per nesting depth: a query made by the visitor gets its own, and none is reallocated later.
    if (w.visitDepth == w.visiting.size()) w.visiting.emplace_back();
    std::vector<Collider*>& found = w.visiting[w.visitDepth];
    found.clear();
    for (const Hit& h : w.hits) found.push_back(h.entry->collider);
    ++w.visitDepth;
    struct Leave {
        Impl& w;
        ~Leave() { --w.visitDepth; }
    } leave{w};
    int visited = 0;
    for (Collider* c : found) {
        ++visited;
        if (!visit(*c)) break;
    }
    return visited;
}

Collider* PhysicsWorld::FirstOverlap(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers,
                                     ColliderVisitor accept) {
    Impl& w = *impl_;
    // One large layer (a player's search among a thousand enemies): its boxes scanned in creation order.
    const uint32_t layers = w.treeLayers & mask.value;
    if (layers != 0 && (layers & (layers - 1)) == 0 && w.scans &&
        w.members[static_cast<size_t>(std::countr_zero(layers))].size() > kFewMembers) {
        if (Collider* found; w.FirstScanned(center, radius, mask, triggers, accept, found)) return found;
    }
    w.CollectSphere(center, radius, mask, triggers, false);
    radius = std::max(0.0f, radius);
    // `accept` changes nothing, so each candidate's shape is as the query found it when its turn comes.
    for (const Hit& h : w.hits) {
        if (h.entry->shape.TouchesSphere(center, radius) && accept(*h.entry->collider)) return h.entry->collider;
    }
    return nullptr;
}

// The first shape taken ends the search, with no walk through the tree and no sort. False (and nothing
// searched) if after the sync it makes first the mask holds more than one layer, or the scan would not pay.
bool PhysicsWorld::Impl::FirstScanned(Vec3 center, float radius, LayerBits mask, QueryTriggers triggers,
                                      ColliderVisitor accept, Collider*& first) {
    PrepareForQuery();
    const uint32_t layers = treeLayers & mask.value;
    const auto layer = static_cast<size_t>(std::countr_zero(layers));
    if ((layers & (layers - 1)) != 0) return false;
    Close(static_cast<int>(layer));
    if (!boxes[layer].ScanPays()) return false;
    first = nullptr;
    radius = std::max(0.0f, radius);
    const Vec3 reach{radius, radius, radius};
    const auto& list = members[layer];
    Boxes& b = boxes[layer];
    const auto q = Boxes::Query(center - reach, center + reach);
    for (size_t i = b.NextMeeting(0, q); i < list.size(); i = b.NextMeeting(i + 1, q)) {
        Entry& e = *list[i];
        if (triggers == QueryTriggers::Ignore && e.trigger) continue;
        if (e.shape.TouchesSphere(center, radius) && accept(*e.collider)) {
            first = e.collider;
            return true;
        }
    }
    return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerBits mask, QueryTriggers triggers,
                           RaycastHit* hit) {
    const Vec3 dir = direction.Normalized();
    if (dir == Vec3::Zero() || !(maxDistance >= 0)) return false;
    maxDistance = std::min(maxDistance, kMaxRayLength);
    impl_->PrepareForQuery();

    struct Nearest : btBroadphaseRayCallback {
        Vec3 origin, dir;
        float maxDistance;
        LayerBits mask;
        QueryTriggers triggers;
        Entry* best = nullptr;
        float bestDistance = 0;
        Vec3 bestNormal{};
        bool process(const btBroadphaseProxy* proxy) override {
            Entry& e = EntryOf(proxy);
            if (!Passes(e, mask, triggers)) return true;
            float t;
            Vec3 n;
            if (!e.shape.Raycast(origin, dir, maxDistance, t, n)) return true;
            // Equal distances go to the older collider, as every result does.
            if (!best || t < bestDistance || (t == bestDistance && e.order < best->order)) {
                best = &e;
                bestDistance = t;
                bestNormal = n;
            }
            return true;
        }
    };
    Nearest nearest;
    nearest.origin = origin;
    nearest.dir = dir;
    nearest.maxDistance = maxDistance;
    nearest.mask = mask;
    nearest.triggers = triggers;
    // The same set-up as Bullet's own ray test.
    for (int i = 0; i < 3; ++i) {
        const float d = i == 0 ? dir.x : (i == 1 ? dir.y : dir.z);
        nearest.m_rayDirectionInverse[i] = d == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d;
        nearest.m_signs[i] = nearest.m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    nearest.m_lambda_max = maxDistance;
    impl_->ForEachTree(mask, [&](btDbvtBroadphase& tree) {
        tree.rayTest(Bt(origin), Bt(origin + dir * maxDistance), nearest);
    });
    if (!nearest.best) return false;
    if (hit) {
        hit->collider = nearest.best->collider;
        hit->distance = nearest.bestDistance;
        hit->point = origin + dir * nearest.bestDistance;
        hit->normal = nearest.bestNormal;
    }
    return true;
}

void PhysicsWorld::SyncTransforms() {
    impl_->SyncChanged();
    impl_->syncedAt = impl_->runtime.PlacementChanges();
}

size_t PhysicsWorld::ColliderCount() const { return impl_->entries.size(); }

void PhysicsWorld::SetBoxScans(bool on) { impl_->scans = on; }

// --- triggers ---------------------------------------------------------------------------------------

void PhysicsWorld::Impl::FindTriggerEntries() {
    struct Collect : btBroadphaseAabbCallback {
        std::vector<Entry*>* out;
        bool process(const btBroadphaseProxy* proxy) override {
            out->push_back(&EntryOf(proxy));
            return true;
        }
    };
    found.clear();
    for (Entry* trigger : triggerList) {
        Entry& t = *trigger;
        candidates.clear();
        Collect collect;
        collect.out = &candidates;
        const btBroadphaseProxy* proxy = t.proxy;
        ForEachTree(LayerBits::All(), [&](btDbvtBroadphase& tree) { tree.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, collect); });
        for (Entry* o : candidates) {
            if (o == &t) continue;
            if (o->trigger && o->order < t.order) continue;  // that trigger's own search has it
            if (&o->collider->Owner() == &t.collider->Owner()) continue;
            const btBroadphaseProxy* op = o->proxy;
            if (!TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, op->m_aabbMin, op->m_aabbMax)) continue;
            TouchTest test;
            world.contactPairTest(&t.object, &o->object, test);
            if (!test.touching) continue;
            PairKey key{std::min(t.order, o->order), std::max(t.order, o->order)};
            found.push_back({key, &t, o});
        }
    }
    std::sort(found.begin(), found.end(), [](const TouchingPair& a, const TouchingPair& b) { return a.key < b.key; });

    entered.clear();
    size_t j = 0;
    for (const TouchingPair& p : found) {
        while (j < touching.size() && touching[j] < p.key) ++j;
        if (j < touching.size() && touching[j] == p.key) continue;
        entered.emplace_back(Ref<Collider>(p.first->collider), Ref<Collider>(p.second->collider));
    }
    touching.clear();
    for (const TouchingPair& p : found) touching.push_back(p.key);
}

void PhysicsWorld::Impl::Tell(const Ref<Collider>& self, const Ref<Collider>& other) {
    if (!self || !self->InWorld()) return;
    listeners.clear();
    for (const auto& c : self->Owner().Components()) {
        if (c->IsAlive()) listeners.emplace_back(c.get());
    }
    for (const Ref<Component>& listener : listeners) {
        // Each call may disable, move or destroy anything; read the state afresh before the next.
        if (!other || !other->InWorld() || !self || !self->InWorld()) return;
        Component* c = listener.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        Collider& with = *other.Get();
        runtime.Call(*c, "OnTriggerEnter", [c, &with] { c->OnTriggerEnter(with); });
    }
}

// --- bodies -----------------------------------------------------------------------------------------

void PhysicsWorld::Impl::MoveBodies() {
    const auto dt = static_cast<float>(runtime.GetTime().deltaTime);  // the step length inside a step
    for (PhysicsBody* b : bodies) {
        if (b->isKinematic) continue;
        Placement& p = b->Place();
        p.SetPosition(p.Position() + b->velocity * dt);
    }
}

// --- frame hooks ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the world (freed after it) must find nothing to leave.
    for (auto& e : impl_->entries) {
        impl_->Leave(*e);
        e->collider->Owner().Place().RemoveWatcher(*e);
        e->collider->world_ = nullptr;
        e->collider->slot_ = -1;
    }
    for (PhysicsBody* b : impl_->bodies) b->world_ = nullptr;
}

void PhysicsWorld::AfterPhysicsStep() {
    Impl& w = *impl_;
    w.MoveBodies();
    w.SyncChanged();
    w.FindTriggerEntries();
    w.syncedAt = ~uint64_t{0};  // the listeners below may move things: their first query reads again
    // Dispatch from a list of our own: a listener's query or registration must not disturb it.
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
    entered.swap(w.entered);
    for (const auto& [first, second] : entered) {
        w.Tell(first, second);
        w.Tell(second, first);
    }
    entered.clear();
    if (w.entered.empty()) w.entered.swap(entered);  // keep the capacity
}

// --- registration -----------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider) {
    Impl& w = *impl_;
    std::unique_ptr<Entry> owned;
    if (!w.spare.empty()) {
        owned = std::move(w.spare.back());
        w.spare.pop_back();
    } else {
        owned = std::make_unique<Entry>();
    }
    Entry& e = *owned;
    e.collider = &collider;
    e.kind = collider.Shape();
    w.SetTrigger(e, collider.IsTrigger());
    e.changed = &w.changed;
    e.order = collider.CreationSequence();
    e.reportedBadPlace = false;
    e.placed = e.hasBefore = e.returns = false;
    w.SyncEntry(e, true);  // reads the placement, so that it tells of its next change
    collider.Owner().Place().AddWatcher(e);
    w.SetAabb(e);
    collider.world_ = this;
    collider.slot_ = static_cast<int>(w.entries.size());
    w.entries.push_back(std::move(owned));
    w.joined.push_back(&e);
}

void PhysicsWorld::Unregister(Collider& collider) {
    Impl& w = *impl_;
    const auto slot = static_cast<size_t>(collider.slot_);
    Entry* e = w.entries.at(slot).get();
    w.Leave(*e);
    collider.Owner().Place().RemoveWatcher(*e);
    std::erase(w.joined, e);
    e->listed = false;  // a sync skips it on the list, and whoever reuses the entry may list it again
    w.SetTrigger(*e, false);
    // Leaving ends its overlaps, so that enabling it again inside a trigger reports anew.
    std::erase_if(w.touching, [order = e->order](const PairKey& k) { return k.low == order || k.high == order; });
    if (slot + 1 != w.entries.size()) {
        std::swap(w.entries[slot], w.entries.back());
        w.entries[slot]->collider->slot_ = static_cast<int>(slot);
    }
    e->collider = nullptr;
    w.spare.push_back(std::move(w.entries.back()));
    w.entries.pop_back();
    collider.world_ = nullptr;
    collider.slot_ = -1;
}

void PhysicsWorld::ShapeChanged(Collider& collider) {
    Entry& e = *impl_->entries.at(static_cast<size_t>(collider.slot_));
    impl_->SetTrigger(e, collider.IsTrigger());  // queries and the trigger search see the flag at once
    e.PlacementChanged();
}

void PhysicsWorld::Register(PhysicsBody& body) {
    auto& bodies = impl_->bodies;
    auto at = std::upper_bound(bodies.begin(), bodies.end(), &body, [](const PhysicsBody* a, const PhysicsBody* b) {
        return a->CreationSequence() < b->CreationSequence();
    });
    bodies.insert(at, &body);
    body.world_ = this;
}

void PhysicsWorld::Unregister(PhysicsBody& body) {
    std::erase(impl_->bodies, &body);
    body.world_ = nullptr;
}

}  // namespace kv
