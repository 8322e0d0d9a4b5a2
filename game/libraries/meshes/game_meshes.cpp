/*
 * Builds the game's low-poly models out of boxes, cylinders, balls and triangles, and offers them
 * by name. One table pairs each name with a builder; registration and the list of names both read
 * it, so the two agree. The ships start from a list of hull cross-sections: one helper lofts the
 * sections into a skin, and two others read width and deck height back from the same list, so that
 * masts, gun ports and castles sit on the hull wherever its sections are moved. Those lists must
 * be non-empty and run from stern to bow in rising z.
 */
#include "game/libraries/meshes/game_meshes.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <memory>
#include <utility>

#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_library.h"

namespace GameCore {

namespace {

namespace Mathf = kv::Mathf;
using kv::Mesh;
using kv::MeshBuilder;
using kv::Quat;
using kv::Rgba;
using kv::Vec3;

// --- ships -------------------------------------------------------------------------------------------

struct HullSection {
    // The deck is a height above the waterline, while keel is a depth below it written as a
    // positive number: Hull negates it.
    float z, halfWidth, deck, keel;
};

struct HullColors {
    // Upper paints the side strips above y = 0.12 and the end caps, lower the strips below, and
    // trim the rails and other fittings.
    Rgba upper, lower, deck, trim;
};

// Half the hull's width at z, interpolated between the two sections around it and held at the end
// values beyond stern and bow. On the plain ship, z = 0 lies between sections at -0.3 (0.84) and
// 0.8 (0.76), so t = 0.27 and the result is about 0.82. An empty list is not allowed, as front()
// is read at once.
float WidthAt(const std::vector<HullSection>& s, float z) {
    if (z <= s.front().z) return s.front().halfWidth;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (z <= s[i + 1].z) {
            // The earlier tests failed, so z is greater than s[i].z and at most s[i + 1].z; the
            // divisor is therefore positive even if two sections share a z.
            const float t = (z - s[i].z) / (s[i + 1].z - s[i].z);
            return Mathf::Lerp(s[i].halfWidth, s[i + 1].halfWidth, t);
        }
    }
    return s.back().halfWidth;
}

// Deck height at z, found as in WidthAt. It gives masts and castles their foot: the plain ship's
// main mast at -0.55 lies three quarters of the way from 0.70 to 0.52, so it starts at 0.565.
float DeckAt(const std::vector<HullSection>& s, float z) {
    if (z <= s.front().z) return s.front().deck;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (z <= s[i + 1].z) {
            const float t = (z - s[i].z) / (s[i + 1].z - s[i].z);
            return Mathf::Lerp(s[i].deck, s[i + 1].deck, t);
        }
    }
    return s.back().deck;
}

// A hull lofted through cross-sections from stern to bow; each section runs from the left deck edge
// round the keel to the right deck edge.
void Hull(MeshBuilder& b, const std::vector<HullSection>& sections, const HullColors& c) {
    // One ring of seven points per section: index 0 is the left deck edge, 3 the keel, 6 the right
    // deck edge. Every ring needs the same number of points, because point j of one is joined to
    // point j of the next.
    std::vector<std::vector<Vec3>> rings;
    for (const HullSection& s : sections) {
        const float w = s.halfWidth;
        // The side is vertical between y = 0.12 and the deck, so a fitting placed at WidthAt in
        // that range touches the hull. The 0.12 is a fixed height that Stretched does not scale,
        // so decks have to stay above it.
        rings.push_back({{-w, s.deck, s.z},
                         {-w, 0.12f, s.z},
                         {-w * 0.78f, -s.keel * 0.6f, s.z},
                         {0, -s.keel, s.z},
                         {w * 0.78f, -s.keel * 0.6f, s.z},
                         {w, 0.12f, s.z},
                         {w, s.deck, s.z}});
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const auto& r0 = rings[i];
        const auto& r1 = rings[i + 1];
        const float zMid = (sections[i].z + sections[i + 1].z) * 0.5f;
        const Vec3 inside{0, 0.0f, zMid};
        for (size_t j = 0; j + 1 < r0.size(); ++j) {
            // Six strips join the seven points; strips 0 and 5 are the vertical ones between the
            // deck edge and y = 0.12.
            const bool upper = (j == 0 || j == r0.size() - 2);
            Rgba col = upper ? c.upper : c.lower;
            // The key i * 10 + j differs for each face of the skin because j stays below 10; a
            // ring of more than eleven points would repeat keys.
            col = MeshBuilder::Shade(col, 0.04f, static_cast<int>(i * 10 + j), 3);
            b.Quad(r0[j], r0[j + 1], r1[j + 1], r1[j], col, 0, inside);
        }
        // Deck, and a rail along each edge.
        b.Quad(r0.front(), r1.front(), r1.back(), r0.back(), c.deck, 0, {0, -1, zMid});
        const Vec3 up{0, 0.08f, 0};
        // The reference point lies across the centreline from the rail, so it stays inboard even
        // at the bow, where the half width shrinks to a few hundredths.
        b.Quad(r0.front(), r1.front(), r1.front() + up, r0.front() + up, c.trim, 0, {0.3f, 0, zMid});
        b.Quad(r0.back(), r1.back(), r1.back() + up, r0.back() + up, c.trim, 0, {-0.3f, 0, zMid});
    }
    // Stern and bow caps: fans from each end section's middle.
    for (int end = 0; end < 2; ++end) {
        const auto& r = end == 0 ? rings.front() : rings.back();
        const float z = end == 0 ? sections.front().z : sections.back().z;
        Vec3 centre{0, 0, z};
        // Only y needs averaging, since the ring is symmetric in x. The plain ship's stern heights
        // add up to 1.25, which puts the centre at about 0.18.
        for (const Vec3& p : r) centre.y += p.y / static_cast<float>(r.size());
        // One unit from the cap towards the middle of the ship: forward from the stern, back from
        // the bow.
        const Vec3 inside{0, centre.y, z + (end == 0 ? 1.0f : -1.0f)};
        for (size_t j = 0; j < r.size(); ++j) {
            const Vec3 a = r[j], bb = r[(j + 1) % r.size()];
            // The last triangle wraps from the right deck edge to the left one, closing the ring
            // along the deck line, and so takes the deck colour.
            b.Tri(centre, a, bb, j + 1 == r.size() ? c.deck : c.upper, 0, inside);
        }
    }
}

/// A square sail hanging under its yard, bellied forward (+z) by `belly`.
void Sail(MeshBuilder& b, float z, float yBottom, float yTop, float widthBottom, float widthTop, float belly,
          Rgba col, float accent) {
    // A grid of three rows from foot to head and three columns from left to right; the widths
    // passed in are full widths, halved below.
    Vec3 g[3][3];
    for (int row = 0; row < 3; ++row) {
        const float t = row / 2.0f;
        const float y = Mathf::Lerp(yBottom, yTop, t);
        const float w = Mathf::Lerp(widthBottom, widthTop, t) * 0.5f;
        for (int colIdx = 0; colIdx < 3; ++colIdx) {
            const float u = colIdx / 2.0f;
            // The factor in u is a parabola: 0 at both side edges and 1 in the middle column. Foot
            // and head keep 55% of it, so a belly of 0.22 pushes the centre forward by 0.22 and
            // the middle of the foot and head by 0.121.
            const float bulge = belly * (1 - (2 * u - 1) * (2 * u - 1)) * (row == 1 ? 1.0f : 0.55f);
            g[row][colIdx] = {Mathf::Lerp(-w, w, u), y, z + bulge};
        }
    }
    for (int row = 0; row < 2; ++row) {
        for (int colIdx = 0; colIdx < 2; ++colIdx) {
            const Rgba shade = MeshBuilder::Shade(col, 0.05f, row * 2 + colIdx, 11);
            // The two triangles of a cell share the diagonal from its lower left to its upper
            // right corner, so the bent cell has no gap. They are two-sided because a sail is a
            // single sheet seen from ahead and astern.
            b.TwoSided(g[row][colIdx], g[row + 1][colIdx], g[row + 1][colIdx + 1], shade, accent);
            b.TwoSided(g[row][colIdx], g[row + 1][colIdx + 1], g[row][colIdx + 1], shade, accent);
        }
    }
}

// Base is a height, normally DeckAt for the same z, so that the foot meets the deck.
void Mast(MeshBuilder& b, float z, float base, float top, Rgba wood) {
    b.Cylinder({0, base, z}, {0, top, z}, 0.07f, 0.05f, 6, wood);
}

// A triangle hoisted at the mast top and trailing 0.55 aft. It passes accent 0, so it keeps the
// given colour.
void Flag(MeshBuilder& b, float z, float top, Rgba col) {
    b.TwoSided({0, top, z}, {0, top - 0.28f, z}, {0, top - 0.12f, z - 0.55f}, col, 0);
}

// Everything that tells two ships of the same shape apart; Ship and Warship both take their
// colours from it. It is filled by position, so the order of the fields matters.
struct ShipLook {
    HullColors hull;
    Rgba sail;
    Rgba flag;
    Rgba wood;
};

// The shape is fixed and only the colours come from the look, so "ship" and "enemy_ship" share one
// geometry.
std::shared_ptr<Mesh> Ship(const std::string& name, const ShipLook& look) {
    MeshBuilder b;
    const std::vector<HullSection> sections = {
        {-2.0f, 0.58f, 0.78f, 0.25f}, {-1.3f, 0.76f, 0.70f, 0.40f}, {-0.3f, 0.84f, 0.52f, 0.46f},
        {0.8f, 0.76f, 0.52f, 0.42f},  {1.6f, 0.46f, 0.60f, 0.30f},  {2.15f, 0.05f, 0.72f, 0.10f},
    };
    Hull(b, sections, look.hull);
    // Stern castle and its rail.
    b.Box({0, 0.95f, -1.62f}, {0.52f, 0.2f, 0.38f}, look.hull.upper);
    // Boxes take a centre and half sizes. The castle's top is at 1.15 and this slab spans 1.14 to
    // 1.19, so it overlaps the castle slightly and leaves no gap.
    b.Box({0, 1.165f, -1.62f}, {0.5f, 0.025f, 0.36f}, look.hull.deck);
    for (float side : {-1.0f, 1.0f}) b.Box({side * 0.52f, 1.2f, -1.62f}, {0.03f, 0.06f, 0.4f}, look.hull.trim);
    b.Box({0, 1.2f, -2.0f}, {0.55f, 0.06f, 0.03f}, look.hull.trim);
    // Gun ports along both sides.
    for (float z : {-0.9f, 0.0f, 0.8f}) {
        // The hull narrows towards its ends, so each port asks for the width at its own z. Centred
        // on the side, the box stands 0.035 proud of it.
        const float w = WidthAt(sections, z);
        for (float side : {-1.0f, 1.0f}) b.Box({side * w, 0.3f, z}, {0.035f, 0.075f, 0.1f}, {0.1f, 0.08f, 0.07f, 1});
    }
    // Main mast aft of the middle, fore mast ahead, each with two square sails.
    const float mainZ = -0.55f, foreZ = 0.95f;
    const float mainBase = DeckAt(sections, mainZ), foreBase = DeckAt(sections, foreZ);
    Mast(b, mainZ, mainBase, 3.55f, look.wood);
    Mast(b, foreZ, foreBase, 3.0f, look.wood);
    // Sails hang 0.08 ahead of the mast's axis. The mast is at most 0.07 thick in radius, so even
    // the sail's unbulged edges clear it.
    Sail(b, mainZ + 0.08f, 1.05f, 2.15f, 1.75f, 1.55f, 0.22f, look.sail, 1);
    Sail(b, mainZ + 0.08f, 2.3f, 3.2f, 1.45f, 1.1f, 0.18f, look.sail, 1);
    Sail(b, foreZ + 0.08f, 1.05f, 1.95f, 1.5f, 1.3f, 0.2f, look.sail, 1);
    Sail(b, foreZ + 0.08f, 2.08f, 2.75f, 1.2f, 0.9f, 0.15f, look.sail, 1);
    // Each yard repeats numbers from its sail above: y is the sail's top plus 0.02 and w its foot
    // width. The main lower sail ends at 2.15 with a foot of 1.75, giving 2.17 and a half length
    // of 0.955. Change a sail and its yard together.
    for (auto [z, y, w] : {std::tuple{mainZ, 2.17f, 1.75f}, {mainZ, 3.22f, 1.45f}, {foreZ, 1.97f, 1.5f},
                           {foreZ, 2.77f, 1.2f}}) {
        b.Box({0, y, z + 0.02f}, {w * 0.5f + 0.08f, 0.035f, 0.035f}, look.wood);
    }
    Flag(b, mainZ, 3.55f, look.flag);
    // Bowsprit.
    b.Cylinder({0, 0.7f, 2.05f}, {0, 1.15f, 2.95f}, 0.05f, 0.03f, 5, look.wood);
    return b.Finish(name);
}

// Stretches a hull's sections along the ship (z) and across it (width), keeping their heights.
std::vector<HullSection> Stretched(std::vector<HullSection> s, float length, float width, float height) {
    // The list came by value, so the caller's profile is untouched. Deck and keel are both
    // measured from y = 0, so scaling them leaves the waterline where it was. For the flagship,
    // length 2 moves the bow from 2.15 to 4.3.
    for (HullSection& h : s) {
        h.z *= length;
        h.halfWidth *= width;
        h.deck *= height;
        h.keel *= height;
    }
    return s;
}

// The enemy's light boat: a long, low cutter with one mast and a fore-and-aft sail, built to be quick.
std::shared_ptr<Mesh> LightBoat() {
    MeshBuilder b;
    const HullColors hull{{0.9f, 0.88f, 0.8f, 1}, {0.2f, 0.26f, 0.3f, 1}, {0.72f, 0.56f, 0.32f, 1},
                          {0.9f, 0.62f, 0.12f, 1}};
    const std::vector<HullSection> sections = {
        {-1.5f, 0.42f, 0.42f, 0.16f}, {-0.8f, 0.55f, 0.38f, 0.26f}, {0.3f, 0.56f, 0.38f, 0.27f},
        {1.2f, 0.34f, 0.42f, 0.18f},  {1.75f, 0.03f, 0.52f, 0.05f},
    };
    Hull(b, sections, hull);
    const Rgba wood{0.36f, 0.24f, 0.14f, 1}, sail{0.98f, 0.78f, 0.16f, 1};
    const float mastZ = 0.2f;
    Mast(b, mastZ, DeckAt(sections, mastZ), 2.6f, wood);
    // Mainsail with its boom swung out to starboard and a jib to the bow: seen from above, the yellow
    // sail shows broad instead of edge-on.
    const Vec3 boomEnd{0.95f, 0.72f, -1.15f};
    // The mainsail is four triangles that repeat the same corner coordinates: the mast's foot and
    // head, the bulge at (0.5, 1.55, -0.55), the after edge at (0.55, 1.2, -0.95) and boomEnd.
    // Moving a corner means changing it in each triangle that uses it.
    b.TwoSided({0, 0.66f, mastZ - 0.05f}, {0, 2.5f, mastZ - 0.05f}, {0.5f, 1.55f, -0.55f}, sail, 1);
    b.TwoSided({0, 0.66f, mastZ - 0.05f}, {0.5f, 1.55f, -0.55f}, boomEnd, MeshBuilder::Shade(sail, 0.06f, 1, 3), 1);
    b.TwoSided({0, 2.5f, mastZ - 0.05f}, {0.55f, 1.2f, -0.95f}, {0.5f, 1.55f, -0.55f}, MeshBuilder::Shade(sail, 0.05f, 4, 3), 1);
    b.TwoSided({0, 0.66f, mastZ - 0.05f}, {0.55f, 1.2f, -0.95f}, boomEnd, MeshBuilder::Shade(sail, 0.04f, 5, 3), 1);
    b.TwoSided({0, 2.3f, mastZ + 0.08f}, {0.3f, 0.6f, mastZ + 0.25f}, {0, 0.58f, 1.65f}, MeshBuilder::Shade(sail, 0.05f, 2, 3), 1);
    // The boom ends at the same boomEnd as the sail's lower corner, so the two stay joined.
    b.Cylinder({0, 0.66f, mastZ}, boomEnd, 0.04f, 0.03f, 5, wood);
    // A swivel gun on each side amidships.
    for (float side : {-1.0f, 1.0f}) b.Box({side * 0.5f, 0.5f, -0.3f}, {0.06f, 0.06f, 0.16f}, {0.12f, 0.12f, 0.14f, 1});
    Flag(b, mastZ, 2.6f, {0.9f, 0.62f, 0.12f, 1});
    return b.Finish("enemy_light_boat");
}

// Length, width and height are factors on the base hull in Warship. Mast positions are given
// before stretching and are multiplied by length there, while mastTop is a final height. A
// flagship needs at least two masts, because its pennant flies from masts[1].
struct WarshipShape {
    float length = 1, width = 1, height = 1;
    int gunDecks = 1;
    std::vector<float> masts;  // z of each mast, stern first
    float mastTop = 3.6f;
};

// A square-rigged warship of any size: the heavy ship of the line and the flagship are both built by it.
std::shared_ptr<Mesh> Warship(const std::string& name, const ShipLook& look, const WarshipShape& shape, bool flagship) {
    MeshBuilder b;
    const std::vector<HullSection> base = {
        {-2.0f, 0.62f, 0.92f, 0.28f}, {-1.3f, 0.8f, 0.82f, 0.42f}, {-0.3f, 0.86f, 0.7f, 0.48f},
        {0.8f, 0.8f, 0.7f, 0.45f},    {1.6f, 0.5f, 0.76f, 0.32f},  {2.15f, 0.06f, 0.86f, 0.1f},
    };
    const std::vector<HullSection> sections = Stretched(base, shape.length, shape.width, shape.height);
    Hull(b, sections, look.hull);
    const float sternZ = sections.front().z, bowZ = sections.back().z;
    // A tall stern castle, two storeys on the flagship, with a gallery of lit windows across its back.
    const float castleLen = 0.5f * shape.length, castleZ = sternZ + castleLen;
    // castleLen is a half length, so centring the castle that far ahead of the stern puts its back
    // wall at sternZ. For the heavy ship that is a centre at -2.4 with a half length of 0.8.
    const float deck = DeckAt(sections, castleZ);
    const int storeys = flagship ? 2 : 1;
    for (int s = 0; s < storeys; ++s) {
        // The first storey's floor rests on the deck. Storeys are 0.4 high and rise by 0.42, so
        // the second starts at y + 0.22, inside the deck slab that reaches y + 0.235, and no gap
        // shows.
        const float y = deck + 0.2f + s * 0.42f;
        const float w = WidthAt(sections, castleZ) * (0.92f - 0.12f * s);
        b.Box({0, y, castleZ}, {w, 0.2f, castleLen * (1.0f - 0.2f * s)}, look.hull.upper);
        b.Box({0, y + 0.215f, castleZ}, {w - 0.03f, 0.02f, castleLen * (1.0f - 0.2f * s) - 0.03f}, look.hull.deck);
        for (float side : {-1.0f, 1.0f}) b.Box({side * w, y + 0.26f, castleZ}, {0.03f, 0.05f, castleLen}, look.hull.trim);
        for (int k = -1; k <= 1; ++k) {
            // The offset follows the storey's own shortened length, so the windows of the narrower
            // upper storey also lie on its back wall, standing 0.03 out from it.
            b.Box({k * w * 0.55f, y, castleZ - castleLen * (1.0f - 0.2f * s) - 0.01f}, {0.09f, 0.08f, 0.02f},
                  {0.98f, 0.82f, 0.42f, 1});
        }
    }
    // Rows of gun ports, one per gun deck, with a painted band along each.
    for (int row = 0; row < shape.gunDecks; ++row) {
        // Only the spacing of the rows grows with height, not the lowest row: the heavy ship's two
        // rows are at 0.3 and 0.636, below its lowest deck at 0.84.
        const float y = 0.3f + row * 0.28f * shape.height;
        for (float side : {-1.0f, 1.0f}) {
            // Ports keep to the middle 70% of the hull, clear of the tapering ends. Their spacing
            // is fixed, so a longer ship gets more of them: the heavy ship runs from -2.24 to
            // below 2.408, which makes 11 a side in each row.
            for (float z = sternZ * 0.7f; z < bowZ * 0.7f; z += 0.45f) {
                const float w = WidthAt(sections, z);
                b.Box({side * w, y, z}, {0.035f, 0.07f, 0.09f}, {0.08f, 0.07f, 0.06f, 1});
            }
            // The band is one straight box, so the hull's width is read at a single point near
            // amidships.
            const float zMid = (sternZ + bowZ) * 0.3f;
            b.Box({side * (WidthAt(sections, zMid) - 0.005f), y + 0.12f, (sternZ * 0.7f + bowZ * 0.7f) * 0.5f},
                  {0.02f, 0.025f, (bowZ - sternZ) * 0.33f}, look.hull.trim);
        }
    }
    // Masts, each with three square sails, tallest amidships.
    for (size_t m = 0; m < shape.masts.size(); ++m) {
        const float z = shape.masts[m] * shape.length;
        // With three masts the second is the tall one; with any other number it is the first, the
        // sternmost. The others get 88% of the height and narrower sails.
        const bool middle = shape.masts.size() == 3 ? m == 1 : m == 0;
        const float top = shape.mastTop * (middle ? 1.0f : 0.88f);
        const float baseY = DeckAt(sections, z);
        Mast(b, z, baseY, top, look.wood);
        const float w = (middle ? 2.0f : 1.7f) * shape.width;
        const float span = top - baseY - 0.4f;
        // The heads of the three sails, from the foot y0 upwards. On the heavy ship's middle mast
        // the deck is at 0.84 and the top at 4.6, so span is 3.36 and the heights come to 1.19,
        // 2.47, 3.54 and 4.4.
        const float y0 = baseY + 0.35f, y1 = y0 + span * 0.38f, y2 = y1 + span * 0.32f, y3 = top - 0.2f;
        Sail(b, z + 0.08f, y0, y1, w, w * 0.9f, 0.24f, look.sail, 1);
        // Each upper sail starts 0.08 above the head of the one below, leaving room for the yard,
        // which reaches 0.055 above that head.
        Sail(b, z + 0.08f, y1 + 0.08f, y2, w * 0.85f, w * 0.7f, 0.2f, look.sail, 1);
        Sail(b, z + 0.08f, y2 + 0.08f, y3, w * 0.65f, w * 0.5f, 0.15f, look.sail, 1);
        // All three yards are cut to the lowest sail's foot width, so they overhang the narrower
        // sails above.
        for (float y : {y1, y2, y3}) b.Box({0, y + 0.02f, z + 0.02f}, {w * 0.5f + 0.08f, 0.035f, 0.035f}, look.wood);
        Flag(b, z, top, look.flag);
    }
    if (flagship) {
        // A long pennant at the main top and a gilded figurehead, so the flagship reads at a glance.
        const float z = shape.masts[1] * shape.length, top = shape.mastTop + 0.02f;
        b.TwoSided({0, top, z}, {0, top - 0.18f, z}, {0, top - 0.05f, z - 1.6f}, look.flag, 0);
        b.Ball({0, 0.95f * shape.height, bowZ - 0.05f}, {0.14f, 0.2f, 0.14f}, 3, 6, look.hull.trim);
    }
    // It starts 0.1 inside the bow so that it stays joined to the hull, and its reach grows with
    // length: the heavy ship's bow is at 3.44 and the tip at 4.88.
    b.Cylinder({0, 0.8f * shape.height, bowZ - 0.1f}, {0, 1.3f * shape.height, bowZ + 0.9f * shape.length}, 0.06f, 0.035f,
               5, look.wood);
    return b.Finish(name);
}

std::shared_ptr<Mesh> Boat() {
    MeshBuilder b;
    const HullColors hull{{0.66f, 0.45f, 0.26f, 1}, {0.33f, 0.21f, 0.14f, 1}, {0.82f, 0.66f, 0.44f, 1},
                          {0.5f, 0.32f, 0.18f, 1}};
    const std::vector<HullSection> sections = {
        {-1.0f, 0.45f, 0.36f, 0.15f}, {-0.45f, 0.53f, 0.32f, 0.25f}, {0.35f, 0.49f, 0.33f, 0.24f},
        {0.95f, 0.26f, 0.39f, 0.14f}, {1.22f, 0.03f, 0.47f, 0.04f},
    };
    Hull(b, sections, hull);
    // A bench across the middle.
    b.Box({0, 0.36f, -0.35f}, {0.45f, 0.03f, 0.1f}, hull.trim);
    const float mastZ = 0.15f;
    const Rgba wood{0.4f, 0.26f, 0.15f, 1};
    Mast(b, mastZ, DeckAt(sections, mastZ), 2.0f, wood);
    Sail(b, mastZ + 0.06f, 0.72f, 1.78f, 1.15f, 0.95f, 0.16f, {0.96f, 0.93f, 0.85f, 1}, 1);
    b.Box({0, 1.8f, mastZ + 0.02f}, {0.55f, 0.03f, 0.03f}, wood);
    Flag(b, mastZ, 2.0f, {0.18f, 0.45f, 0.86f, 1});
    return b.Finish("boat");
}

// --- props -------------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Cannon() {
    // The origin lies on the barrel's axis with the muzzle towards +z, so turning the object
    // swings the barrel about that axis point. The wheels reach down to y = -0.26, so the origin
    // must be that far above the surface it stands on.
    MeshBuilder b;
    const Rgba iron{0.2f, 0.2f, 0.23f, 1}, wood{0.52f, 0.34f, 0.19f, 1};
    b.Cylinder({0, 0, -0.3f}, {0, 0, 0.55f}, 0.11f, 0.09f, 8, iron);
    b.Cylinder({0, 0, 0.5f}, {0, 0, 0.62f}, 0.13f, 0.13f, 8, iron);
    b.Cylinder({0, 0, -0.3f}, {0, 0, -0.4f}, 0.11f, 0.05f, 8, iron);
    b.Box({0, -0.13f, -0.05f}, {0.16f, 0.07f, 0.3f}, wood);
    for (float x : {-0.19f, 0.19f}) {
        for (float z : {0.14f, -0.24f}) b.Cylinder({x - 0.03f, -0.18f, z}, {x + 0.03f, -0.18f, z}, 0.08f, 0.08f, 7, wood);
    }
    return b.Finish("cannon");
}

std::shared_ptr<Mesh> CannonBall() {
    MeshBuilder b;
    b.Ball({}, {0.15f, 0.15f, 0.15f}, 5, 8, {0.14f, 0.14f, 0.15f, 1});
    return b.Finish("cannon_ball");
}

std::shared_ptr<Mesh> Island() {
    MeshBuilder b;
    struct Ring {
        float radius, height;
    };
    // Rings run from the outermost, under water, to the innermost near the summit. The height
    // search for the trees relies on the radii falling.
    const Ring rings[] = {{6.3f, -0.7f}, {5.4f, 0.22f}, {4.5f, 0.42f}, {3.2f, 1.25f}, {1.6f, 2.0f}};
    const int segments = 14;
    const int ringCount = static_cast<int>(std::size(rings));
    std::vector<Vec3> pts(ringCount * segments);
    for (int r = 0; r < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Odd rings are turned by half a segment, so each of their points lies between two
            // points of the neighbouring rings.
            const float a = 2 * Mathf::PI * (s + (r % 2) * 0.5f) / segments;
            const float k = 1 + 0.14f * (MeshBuilder::Hash(r, s, 5) * 2 - 1);
            // Only the two hill rings vary in height; the three shore rings keep their exact
            // level.
            const float h = rings[r].height + (r >= 3 ? 0.25f * (MeshBuilder::Hash(s, r, 9) * 2 - 1) : 0.0f);
            pts[r * segments + s] = {std::cos(a) * rings[r].radius * k, h, std::sin(a) * rings[r].radius * k};
        }
    }
    const Rgba sand{0.87f, 0.79f, 0.56f, 1}, grass{0.38f, 0.64f, 0.3f, 1}, hill{0.3f, 0.54f, 0.26f, 1};
    // The mean height of a face picks its colour. A face with two corners at 0.42 and one at 1.25
    // averages 0.70 and is grass, while the faces between the three lowest rings stay under 0.45
    // and are sand.
    auto colourFor = [&](float y, int face) {
        const Rgba base = y < 0.45f ? sand : (y < 1.5f ? grass : hill);
        return MeshBuilder::Shade(base, 0.06f, face, 21);
    };
    // Wraps s round the ring in both directions: -1 becomes 13 and 14 becomes 0. The added
    // segments are needed because % keeps the sign of a negative number.
    auto at = [&](int r, int s) { return pts[r * segments + ((s % segments) + segments) % segments]; };
    const Vec3 inside{0, -4, 0};
    int face = 0;
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Alternate rings are turned half a segment, so the faces form triangles, not quads.
            const int shift = (r % 2 == 0) ? 0 : 1;
            const Vec3 a = at(r, s), bb = at(r, s + 1);
            // d is the inner point that lies between a and bb, and c the one before it. From an
            // even ring that is index s, at s + 0.5; from an odd ring, whose own points are at s +
            // 0.5 and s + 1.5, it is index s + 1.
            const Vec3 c = at(r + 1, s - 1 + shift), d = at(r + 1, s + shift);
            b.Tri(a, bb, d, colourFor((a.y + bb.y + d.y) / 3, face++), 0, inside);
            b.Tri(a, d, c, colourFor((a.y + d.y + c.y) / 3, face++), 0, inside);
        }
    }
    const Vec3 top{0, 2.35f, 0};
    for (int s = 0; s < segments; ++s) {
        b.Tri(at(ringCount - 1, s), at(ringCount - 1, s + 1), top, colourFor(2.0f, face++), 0, inside);
    }
    // A few trees on the slopes.
    const Rgba trunk{0.45f, 0.3f, 0.18f, 1}, leaves{0.2f, 0.47f, 0.24f, 1};
    for (auto [x, z, size] : {std::tuple{1.3f, 0.9f, 1.0f}, {-1.6f, -0.5f, 0.85f}, {0.2f, -2.0f, 0.75f}, {-0.4f, 2.4f, 0.7f}}) {
        const float rad = std::sqrt(x * x + z * z);
        // The ground under a tree is estimated from the nominal rings, without their random
        // variation. The tree at (-1.6, -0.5) has a radius of 1.68, 95% of the way from 3.2 to
        // 1.6, so its ground is at about 1.96.
        float y = 2.3f;
        for (int r = 0; r + 1 < ringCount; ++r) {
            // Both bounds are inclusive, which is harmless: at a shared radius the two bands give
            // the same height.
            if (rad <= rings[r].radius && rad >= rings[r + 1].radius) {
                y = Mathf::Lerp(rings[r].height, rings[r + 1].height,
                                (rings[r].radius - rad) / (rings[r].radius - rings[r + 1].radius));
            }
        }
        // Inside the innermost ring the ground rises towards the summit point at 2.35, as in the
        // closing fan.
        if (rad < rings[ringCount - 1].radius) y = Mathf::Lerp(2.35f, rings[ringCount - 1].height, rad / rings[ringCount - 1].radius);
        // Sinks the trunk a little, so that its foot stays buried where the real facet lies
        // slightly below the estimate.
        y -= 0.1f;
        b.Cylinder({x, y, z}, {x, y + 1.0f * size, z}, 0.13f * size, 0.08f * size, 6, trunk);
        b.Cylinder({x, y + 0.75f * size, z}, {x, y + 1.85f * size, z}, 0.75f * size, 0, 7, leaves);
        b.Cylinder({x, y + 1.35f * size, z}, {x, y + 2.4f * size, z}, 0.55f * size, 0, 7, {0.24f, 0.53f, 0.27f, 1});
    }
    return b.Finish("island");
}

std::shared_ptr<Mesh> Rock() {
    MeshBuilder b;
    b.Ball({0, 0.2f, 0}, {1.0f, 0.8f, 0.9f}, 4, 7, {0.52f, 0.52f, 0.55f, 1}, 0.22f, 17, -0.6f, 0.08f);
    return b.Finish("rock");
}

std::shared_ptr<Mesh> Crate() {
    MeshBuilder b;
    const Rgba panel{0.8f, 0.6f, 0.33f, 1}, frame{0.5f, 0.32f, 0.17f, 1};
    b.Box({}, {0.4f, 0.4f, 0.4f}, panel);
    // Outer half size and half thickness of the frame. Beams centred at e - t = 0.37 reach 0.42,
    // so they stand 0.02 proud of the panels.
    const float e = 0.42f, t = 0.05f;
    // The four sign pairs, times one beam along each axis, give the cube's twelve edges.
    for (float u : {-1.0f, 1.0f}) {
        for (float v : {-1.0f, 1.0f}) {
            b.Box({u * (e - t), v * (e - t), 0}, {t, t, e}, frame);
            b.Box({u * (e - t), 0, v * (e - t)}, {t, e, t}, frame);
            b.Box({0, u * (e - t), v * (e - t)}, {e, t, t}, frame);
        }
    }
    return b.Finish("crate");
}

std::shared_ptr<Mesh> Buoy() {
    MeshBuilder b;
    const Rgba red{0.85f, 0.18f, 0.14f, 1}, white{0.95f, 0.95f, 0.92f, 1};
    // Each of the three lower bands starts at the height and radius where the one below ends, so a
    // change to one must be carried to the next.
    b.Cylinder({0, -0.4f, 0}, {0, 0.1f, 0}, 0.38f, 0.36f, 10, red, 1);
    b.Cylinder({0, 0.1f, 0}, {0, 0.35f, 0}, 0.36f, 0.32f, 10, white);
    b.Cylinder({0, 0.35f, 0}, {0, 0.55f, 0}, 0.32f, 0.28f, 10, red, 1);
    b.Cylinder({0, 0.55f, 0}, {0, 1.0f, 0}, 0.22f, 0.04f, 8, white);
    b.Ball({0, 1.05f, 0}, {0.1f, 0.1f, 0.1f}, 3, 6, {1.0f, 0.86f, 0.3f, 1});
    return b.Finish("buoy");
}

std::shared_ptr<Mesh> Mine() {
    MeshBuilder b;
    const Rgba body{0.22f, 0.22f, 0.24f, 1};
    b.Ball({}, {0.4f, 0.4f, 0.4f}, 5, 8, body);
    for (Vec3 d : {Vec3::Up(), Vec3::Right(), Vec3::Left(), Vec3::Forward(), Vec3::Back(),
                   Vec3(0.7f, 0.7f, 0), Vec3(-0.7f, 0.7f, 0), Vec3(0, 0.7f, 0.7f), Vec3(0, 0.7f, -0.7f)}) {
        // Normalising gives the diagonal spikes the same length as the straight ones. Each starts
        // at 0.35, inside the ball of radius 0.4, so no gap shows at its root.
        const Vec3 n = d.Normalized();
        b.Cylinder(n * 0.35f, n * 0.6f, 0.07f, 0, 5, body);
    }
    b.Ball({0, 0.42f, 0}, {0.08f, 0.08f, 0.08f}, 3, 6, {0.95f, 0.25f, 0.12f, 1});
    return b.Finish("mine");
}

std::shared_ptr<Mesh> Missile() {
    MeshBuilder b;
    const Rgba body{0.82f, 0.82f, 0.85f, 1}, nose{0.9f, 0.25f, 0.15f, 1};
    b.Cylinder({0, 0, -0.5f}, {0, 0, 0.35f}, 0.1f, 0.1f, 8, body);
    b.Cylinder({0, 0, 0.35f}, {0, 0, 0.7f}, 0.1f, 0, 8, nose, 1, false);
    for (int i = 0; i < 4; ++i) {
        const Quat r = Quat::AngleAxis(45.0f + 90.0f * i, Vec3::Forward());
        // The same rotation moves the fin round the body and turns the box to match. A fin spans
        // 0.08 to 0.24 from the axis, so its root is sunk into the body of radius 0.1.
        b.Box(r * Vec3(0, 0.16f, -0.38f), {0.015f, 0.08f, 0.12f}, nose, 1, r);
    }
    return b.Finish("missile");
}

using Builder = std::function<std::shared_ptr<Mesh>()>;

// The one list of models. A function-local static is built on the first call and kept, so the
// returned reference stays valid afterwards. A new model needs only an entry here, with the same
// name passed to Finish.
const std::vector<std::pair<std::string, Builder>>& Builders() {
    static const std::vector<std::pair<std::string, Builder>> builders = {
        {"boat", Boat},
        {"ship",
         [] {
             // By position: the hull's upper, lower, deck and trim colours, then sail, flag and
             // wood.
             return Ship("ship", {{{0.55f, 0.34f, 0.19f, 1}, {0.3f, 0.19f, 0.13f, 1}, {0.78f, 0.6f, 0.39f, 1},
                                   {0.85f, 0.68f, 0.3f, 1}},
                                  {0.96f, 0.93f, 0.85f, 1},
                                  {0.18f, 0.45f, 0.86f, 1},
                                  {0.38f, 0.25f, 0.14f, 1}});
         }},
        {"enemy_ship",
         [] {
             return Ship("enemy_ship", {{{0.3f, 0.23f, 0.2f, 1}, {0.17f, 0.13f, 0.12f, 1}, {0.5f, 0.4f, 0.3f, 1},
                                         {0.62f, 0.16f, 0.12f, 1}},
                                        {0.58f, 0.1f, 0.1f, 1},
                                        {0.08f, 0.08f, 0.08f, 1},
                                        {0.25f, 0.18f, 0.12f, 1}});
         }},
        {"enemy_light_boat", LightBoat},
        {"enemy_heavy_ship",
         [] {
             WarshipShape shape;
             shape.length = 1.6f;
             shape.width = 1.25f;
             shape.height = 1.2f;
             shape.gunDecks = 2;
             // Positions on the unstretched hull: with length 1.6 the masts end up at -1.2, 0.16
             // and 1.52.
             shape.masts = {-0.75f, 0.1f, 0.95f};
             shape.mastTop = 4.6f;
             return Warship("enemy_heavy_ship",
                            {{{0.16f, 0.18f, 0.24f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.42f, 0.36f, 0.28f, 1},
                              {0.85f, 0.8f, 0.62f, 1}},
                             {0.36f, 0.3f, 0.52f, 1},
                             {0.1f, 0.1f, 0.1f, 1},
                             {0.22f, 0.16f, 0.11f, 1}},
                            shape, false);
         }},
        {"enemy_flagship",
         [] {
             WarshipShape shape;
             shape.length = 2.0f;
             shape.width = 1.45f;
             shape.height = 1.35f;
             shape.gunDecks = 2;
             shape.masts = {-0.8f, 0.1f, 1.0f};
             shape.mastTop = 5.6f;
             return Warship("enemy_flagship",
                            {{{0.1f, 0.08f, 0.08f, 1}, {0.07f, 0.05f, 0.05f, 1}, {0.44f, 0.32f, 0.2f, 1},
                              {0.95f, 0.74f, 0.22f, 1}},
                             {0.72f, 0.08f, 0.12f, 1},
                             {0.95f, 0.74f, 0.22f, 1},
                             {0.2f, 0.13f, 0.08f, 1}},
                            shape, true);
         }},
        {"cannon", Cannon},
        {"cannon_ball", CannonBall},
        {"island", Island},
        {"rock", Rock},
        {"crate", Crate},
        {"buoy", Buoy},
        {"mine", Mine},
        {"missile", Missile},
    };
    return builders;
}

}  // namespace

void RegisterGameMeshes() {
    // Hands over the builder functions, not finished meshes.
    for (const auto& [name, build] : Builders()) kv::MeshLibrary::Register(name, build);
}

const std::vector<std::string>& GameMeshNames() {
    // Copied from the table once, in its order; later calls return the same list.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, build] : Builders()) out.push_back(name);
        return out;
    }();
    return names;
}

}  // namespace GameCore
