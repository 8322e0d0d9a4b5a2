/*
 * Turns playable levels into top-down PNG charts. ReadLevelMap copies what will be drawn out of a
 * built scene into a LevelMap, and Painter works from that data alone. This lets WriteLevelMaps
 * collect all levels while VisitScenes frees each scene behind it, and draw only when the enemy
 * kinds of the whole run are known. Painter's constructor fixes the frame that turns world x and z
 * into pixels. Draw then paints back to front, and the marker passes queue their labels for a
 * later pass to place.
 */
#include "game/tools/level_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/assets/asset_error.h"
#include "engine/navigation/nav_bake_store.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_surface.h"
#include "engine/physics/layers.h"
#include "game/ai/enemy_health.h"
#include "game/ai/enemy_state_machine.h"
#include "game/ai/patrol_checkpoint_data.h"
#include "game/combat/rewards/box_collectible.h"
#include "game/combat/ship_combat_data.h"
#include "game/feedback/level_indicator.h"
#include "game/player/player_movement.h"
#include "game/player/sea_bound.h"
#include "game/progression/experience_user.h"
#include "game/progression/level_data.h"
#include "game/progression/upgradable_ship.h"
#include "game/skills/skill_collectible.h"
#include "game/skills/skill_spawner.h"
#include "game/tools/map_canvas.h"
#include "game/tools/scene_walk.h"

namespace GameCore::Tools {
namespace {

// "data/progression/LightBoatLevelData.asset.json" -> "Light Boat".
std::string KindOf(const std::string& tablePath) {
    std::string stem = std::filesystem::path(tablePath).filename().string();
    // The extension has to go first, since only then can the name end in "LevelData". A name that
    // consists of nothing but the suffix is left as it is.
    for (const char* suffix : {".asset.json", "LevelData"}) {
        const std::string s = suffix;
        if (stem.size() > s.size() && stem.ends_with(s)) stem.resize(stem.size() - s.size());
    }
    std::string out;
    for (size_t i = 0; i < stem.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(stem[i]);
        // A space goes in only where a capital follows a small letter, so "LightBoat" is split
        // while "HMSBoat" stays whole. The casts matter because these character functions are
        // undefined for negative values.
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(stem[i - 1]))) out += ' ';
        out += static_cast<char>(c == '_' ? ' ' : c);
    }
    return out.empty() ? "?" : out;
}

// Drops folders and extension, so "scenes/Bay.scene.json" becomes "Bay". The result serves as the
// map's title and as the name of its PNG.
std::string SceneName(const std::string& scene) {
    std::string name = std::filesystem::path(scene).filename().string();
    const std::string suffix = ".scene.json";
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

// Missing parts leave gaps and do not fail the map: without a table the kind stays "?", and
// without a row for the level the range and angle keep their initial values.
void ReadEnemies(const std::vector<kv::SceneObject*>& roots, LevelMap& map) {
    for (EnemyHealth* health : ActiveComponents<EnemyHealth>(roots)) {
        const kv::SceneObject& ship = health->Owner();
        MapShip s;
        s.object = ship.Path();
        s.position = ship.Place().Position();
        s.forward = ship.Place().Forward();
        s.kind = "?";
        const auto* upgradable = ship.GetComponent<LevelSystem::UpgradableShip>();
        const auto* xp = ship.GetComponent<LevelSystem::ExperienceUser>();
        const LevelData* table = upgradable ? upgradable->Table() : nullptr;
        if (table) s.kind = KindOf(table->Path());
        if (xp) s.level = xp->StartingLevel();
        // Levels count from 1 and rows from 0, so level 3 reads row 2. A level of 0 or less must
        // not reach that subtraction, where the cast would turn it into a huge index.
        if (table && s.level >= 1 && static_cast<size_t>(s.level) <= table->CombatDataLevels().size()) {
            if (const ShipCombatData* data = table->CombatDataLevels()[static_cast<size_t>(s.level - 1)].Get()) {
                s.range = data->Range();
                s.angle = data->Angle();
            }
        }
        if (const auto* machine = ship.GetComponent<States::EnemyStateMachine>()) {
            if (const auto* route = machine->Route()) s.route = route->checkpointPositions;
        }
        map.enemies.push_back(std::move(s));
    }
}

void ReadPickups(const std::vector<kv::SceneObject*>& roots, LevelMap& map) {
    for (auto* spawner : ActiveComponents<::SkillSpawner>(roots)) {
        map.pickups.push_back({spawner->Owner().Path(), "skill", spawner->Owner().Place().Position()});
    }
    for (auto* skill : ActiveComponents<::SkillCollectible>(roots)) {
        // A pickup below a spawner is already shown by the spawner's own marker.
        if (skill->Owner().GetComponentInParent<::SkillSpawner>()) continue;
        map.pickups.push_back({skill->Owner().Path(), "skill", skill->Owner().Place().Position()});
    }
    for (auto* box : ActiveComponents<BoxCollectible>(roots)) {
        map.pickups.push_back({box->Owner().Path(), "experience", box->Owner().Place().Position()});
    }
}

// --- Drawing ---------------------------------------------------------------------------------------

using MapColours::kDeepWater;
using MapColours::kLand;
using MapColours::kNavWater;
using MapColours::kPickup;
using MapColours::kPlayer;
using MapColours::kSea;
constexpr MapColour kLandEdge{84, 66, 44};
constexpr MapColour kBound{235, 240, 245};
constexpr MapColour kText{245, 247, 250};
constexpr MapColour kHalo{8, 20, 32, 220};
constexpr MapColour kPanel{22, 30, 40};
// Picked by a kind's place in the list of kinds. There are eight, so a ninth kind takes the first
// colour again.
constexpr MapColour kKindColours[] = {{236, 72, 64},  {250, 160, 40},  {176, 110, 255}, {120, 235, 220},
                                      {250, 120, 170}, {190, 240, 90}, {200, 200, 200}, {150, 90, 60}};

constexpr float kMapPixels = 880;  // the sea's longer side
constexpr float kPad = 24;
constexpr float kTitleHeight = 44;
constexpr float kLegendWidth = 270;
constexpr float kLabelPx = 15;

MapColour WithAlpha(MapColour c, uint8_t a) { return {c.r, c.g, c.b, a}; }

// Draws one map. It keeps references to the map and the kinds, so both must outlive it. Draw adds
// to labels_ without clearing it, so each image needs a Painter of its own.
class Painter {
public:
    Painter(const LevelMap& map, const std::vector<std::string>& kinds) : map_(map), kinds_(kinds) {
        // The world rectangle shown: the sea and a strip around it (the reef stands just outside), or
        // whatever the level holds when it has no sea.
        float x0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, z1 = -INFINITY;
        // The edges start inverted at infinity, so the first point sets all four and later ones
        // push them outwards.
        auto grow = [&](kv::Vec3 p) {
            x0 = std::min(x0, p.x), z0 = std::min(z0, p.z), x1 = std::max(x1, p.x), z1 = std::max(z1, p.z);
        };
        if (map.hasSea) {
            grow({map.seaCentre.x - map.seaSize.x / 2, 0, map.seaCentre.z - map.seaSize.y / 2});
            grow({map.seaCentre.x + map.seaSize.x / 2, 0, map.seaCentre.z + map.seaSize.y / 2});
        }
        // Ships widen the view even when they stand outside the sea; routes, pickups and obstacles
        // do not.
        for (const auto& e : map.enemies) grow(e.position);
        if (map.hasPlayer) grow(map.playerStart);
        // The edges are still inverted when nothing was added; such a level gets a 20 by 20 square
        // around the origin.
        if (!(x0 <= x1)) x0 = z0 = -10, x1 = z1 = 10;
        // The strip is 4% of the longer side, but at least 4 units. A sea of 200 by 150 gets 8 on
        // each side and shows 216 by 166 units, so the scale is 880 / 216, about 4.07 pixels per
        // unit, and the map is about 676 pixels high.
        const float strip = std::max(4.0f, 0.04f * std::max(x1 - x0, z1 - z0));
        x0 -= strip, z0 -= strip, x1 += strip, z1 += strip;
        worldMin_ = {x0, z0};
        scale_ = kMapPixels / std::max({x1 - x0, z1 - z0, 1.0f});
        mapW_ = (x1 - x0) * scale_;
        mapH_ = (z1 - z0) * scale_;
        origin_ = {kPad, kPad + kTitleHeight};
    }

    // Carries the map's pixel height because +z is drawn upwards while pixel rows count downwards.
    // It is settled by the constructor, so it can be read before Draw.
    MapFrame Frame() const { return {worldMin_, origin_, scale_, mapH_}; }

    kv::Image Draw() {
        const int width = static_cast<int>(std::ceil(origin_.x + mapW_ + kPad + kLegendWidth));
        // The floor of 700 leaves room for the legend beside a low, wide map: its last line starts
        // at 406 plus 24 for each kind present, which is 598 with eight kinds.
        const int height = static_cast<int>(std::ceil(std::max(origin_.y + mapH_ + kPad, 700.0f)));
        MapCanvas c(width, height, kPanel);
        // Points to a local, so the drawing methods work only while Draw runs; it is cleared again
        // before the canvas goes.
        canvas_ = &c;
        c.Fill({{origin_.x, origin_.y}, {origin_.x + mapW_, origin_.y}, {origin_.x + mapW_, origin_.y + mapH_}, {origin_.x, origin_.y + mapH_}},
               kDeepWater);
        // The order decides what covers what: land hides the arcs and routes beneath it, and
        // markers lie over land. DrawLabels must follow DrawPickups and DrawShips, which queue its
        // texts.
        DrawSea();
        DrawRanges();
        DrawRoutes();
        DrawObstacles();
        DrawPickups();
        DrawShips();
        DrawLabels();
        DrawTitleAndLegend();
        canvas_ = nullptr;
        return c.Finish();
    }

private:
    kv::Vec2 At(kv::Vec3 p) const { return Frame().PixelOf(p); }
    // Outlines store world x and z in a Vec2, so its y goes to z here.
    kv::Vec2 AtXZ(kv::Vec2 xz) const { return At({xz.x, 0, xz.y}); }

    // The corners go round in order, so the shape does not cross itself; h runs along z.
    std::vector<kv::Vec2> Rect(kv::Vec3 centre, float w, float h) const {
        return {At({centre.x - w / 2, 0, centre.z - h / 2}), At({centre.x + w / 2, 0, centre.z - h / 2}),
                At({centre.x + w / 2, 0, centre.z + h / 2}), At({centre.x - w / 2, 0, centre.z + h / 2})};
    }

    MapColour KindColour(const std::string& kind) const {
        const auto it = std::find(kinds_.begin(), kinds_.end(), kind);
        // A kind that is not in the list falls back to the first colour.
        const size_t i = it == kinds_.end() ? 0 : static_cast<size_t>(it - kinds_.begin());
        return kKindColours[i % std::size(kKindColours)];
    }

    void DrawSea() {
        if (map_.hasSea) canvas_->Fill(Rect(map_.seaCentre, map_.seaSize.x, map_.seaSize.y), kSea);
        // The mesh triangles go over the plain sea, so whatever keeps the sea colour is water off
        // the navigation surface. The bound is stroked afterwards to stay visible on top.
        for (const auto& t : map_.water) canvas_->Fill({At(t[0]), At(t[1]), At(t[2])}, kNavWater);
        if (map_.hasSea) {
            canvas_->Stroke(Rect(map_.seaCentre, map_.seaSize.x, map_.seaSize.y), 3, kBound, true);
            if (map_.boundMargin > 0) {
                canvas_->Stroke(Rect(map_.seaCentre, map_.seaSize.x - 2 * map_.boundMargin, map_.seaSize.y - 2 * map_.boundMargin),
                                1.2f, WithAlpha(kBound, 150), true, 6);
            }
        }
    }

    void DrawObstacles() {
        for (const auto& [name, outline] : map_.obstacles) {
            std::vector<kv::Vec2> pts;
            for (kv::Vec2 p : outline) pts.push_back(AtXZ(p));
            canvas_->Fill(pts, kLand);
            canvas_->Stroke(pts, 1.5f, kLandEdge, true);
        }
    }

    // The broadside arcs where it fires from at its start heading, and the circle it can turn to cover.
    void DrawRanges() {
        for (const auto& e : map_.enemies) {
            if (!(e.range > 0)) continue;
            const MapColour colour = KindColour(e.kind);
            const kv::Vec2 centre = At(e.position);
            canvas_->StrokeCircle(centre, e.range * scale_, 1.5f, WithAlpha(colour, 110));
            const float heading = std::atan2(e.forward.x, e.forward.z);  // radians from +z, clockwise seen from above
            // Half the angle in radians, 0.0174533 being one degree. An angle of 60 gives about
            // 0.524 to either side of the arc's middle.
            const float half = std::clamp(e.angle, 0.0f, 360.0f) * 0.5f * 0.0174533f;
            // A quarter turn either way from the heading, so each side of the ship gets a wedge of
            // the full angle.
            for (float side : {-1.5707963f, 1.5707963f}) {
                std::vector<kv::Vec2> wedge{centre};
                const int steps = 24;
                for (int i = 0; i <= steps; ++i) {
                    // Goes from -half to +half in 24 steps, which makes 25 points on the rim. As
                    // the heading is measured from +z, sine gives x and cosine gives z.
                    const float a = heading + side - half + 2 * half * static_cast<float>(i) / steps;
                    wedge.push_back(At({e.position.x + std::sin(a) * e.range, 0, e.position.z + std::cos(a) * e.range}));
                }
                canvas_->Fill(wedge, WithAlpha(colour, 46));
            }
        }
    }

    void DrawRoutes() {
        for (const auto& e : map_.enemies) {
            if (e.route.empty()) continue;
            const MapColour colour = KindColour(e.kind);
            std::vector<kv::Vec2> pts;
            for (kv::Vec3 p : e.route) pts.push_back(At(p));
            // The thinner, fainter line shows the way from the starting place to the first
            // checkpoint, which is not part of the route itself.
            canvas_->Stroke({At(e.position), pts.front()}, 1.2f, WithAlpha(colour, 140), false, 3);
            // Closed into a loop only from three points on; with two, the closing line would run
            // back over the same stretch.
            canvas_->Stroke(pts, 2.2f, WithAlpha(colour, 230), pts.size() > 2, 8);
            for (kv::Vec2 p : pts) {
                canvas_->FillCircle(p, 4, kHalo);
                canvas_->FillCircle(p, 2.6f, colour);
            }
        }
    }

    void DrawPickups() {
        for (const auto& p : map_.pickups) {
            const kv::Vec2 c = At(p.position);
            const float s = 8;
            const std::vector<kv::Vec2> diamond{{c.x, c.y - s}, {c.x + s, c.y}, {c.x, c.y + s}, {c.x - s, c.y}};
            canvas_->Fill(diamond, p.what == "skill" ? kPickup : MapColour{120, 200, 255});
            canvas_->Stroke(diamond, 1.5f, kHalo, true);
            // Only queued here, since a good place can be chosen only among the other labels. The
            // clearance of 10 leaves 2 pixels beyond the diamond's half size of 8.
            labels_.push_back({p.what == "skill" ? "skill" : "xp", c, 10, kPickup});
        }
    }

    // A ship seen from above: a pointed hull along its heading.
    void Ship(kv::Vec3 at, kv::Vec3 forward, float length, MapColour colour) {
        const kv::Vec2 c = At(at);
        // Pixel rows count downwards, so z changes sign: a ship heading for +z points to (0, -1),
        // up the image.
        kv::Vec2 f{forward.x, -forward.z};
        const float n = std::hypot(f.x, f.y);
        // A forward with no horizontal part has no length to divide by; the ship is then drawn
        // pointing up.
        f = n > 0 ? kv::Vec2{f.x / n, f.y / n} : kv::Vec2{0, -1};
        // The heading turned by a quarter, towards the ship's right: (0, -1) gives (1, 0).
        const kv::Vec2 r{-f.y, f.x};
        const float l = length / 2, w = length * 0.22f;
        auto p = [&](float along, float across) { return kv::Vec2{c.x + f.x * along + r.x * across, c.y + f.y * along + r.y * across}; };
        // Bow, right shoulder, the narrower stern, left shoulder. A length of 22 gives l = 11 and
        // w = 4.84, so the hull is 9.68 pixels at its widest.
        const std::vector<kv::Vec2> hull{p(l, 0), p(l * 0.3f, w), p(-l, w * 0.8f), p(-l, -w * 0.8f), p(l * 0.3f, -w)};
        canvas_->Fill(hull, colour);
        canvas_->Stroke(hull, 1.5f, kHalo, true);
    }

    void DrawShips() {
        for (const auto& e : map_.enemies) {
            Ship(e.position, e.forward, 22, KindColour(e.kind));
            char text[96];
            // A very long kind name is cut to fit the buffer, not written past it.
            std::snprintf(text, sizeof text, "%s L%d", e.kind.c_str(), e.level);
            labels_.push_back({text, At(e.position), 12, kText});
        }
        if (map_.hasPlayer) {
            Ship(map_.playerStart, map_.playerForward, 26, kPlayer);
            labels_.push_back({"START", At(map_.playerStart), 14, kPlayer});
        }
    }

    struct Label {
        std::string text;
        kv::Vec2 anchor;
        float clearance;  // the marker's half size
        MapColour colour;
    };

    // The boxes are left, top, right, bottom. The comparisons are strict, so boxes that merely
    // touch do not overlap.
    static bool Overlaps(const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    }

    // Beside its marker: right, left, below or above, whichever is free first.
    void DrawLabels() {
        // Labels queued earlier choose first: pickups, then enemies, then the player's start. Only
        // the boxes of other labels are avoided, not the markers.
        std::vector<std::array<float, 4>> taken;
        for (const auto& l : labels_) {
            const float w = MapCanvas::TextWidth(l.text, kLabelPx, true), h = kLabelPx * 1.2f;
            const kv::Vec2 a = l.anchor;
            const kv::Vec2 tries[] = {{a.x + l.clearance + 4, a.y - h / 2},
                                      {a.x - l.clearance - 4 - w, a.y - h / 2},
                                      {a.x - w / 2, a.y + l.clearance + 3},
                                      {a.x - w / 2, a.y - l.clearance - 3 - h}};
            // Stands when all four places are taken: the label then goes to the right and overlaps
            // another.
            kv::Vec2 at = tries[0];
            for (kv::Vec2 t : tries) {
                const std::array<float, 4> box{t.x, t.y, t.x + w, t.y + h};
                if (std::none_of(taken.begin(), taken.end(), [&](const auto& b) { return Overlaps(box, b); })) {
                    at = t;
                    break;
                }
            }
            taken.push_back({at.x, at.y, at.x + w, at.y + h});
            Halo(l.text, at, kLabelPx, l.colour, true);
        }
    }

    // Writes the text eight times in the dark colour, shifted about a pixel each way, and once on
    // top in its own, which gives it an outline that keeps it legible over land and water.
    void Halo(const std::string& text, kv::Vec2 at, float px, MapColour colour, bool bold) {
        for (kv::Vec2 d : {kv::Vec2{-1.2f, 0}, {1.2f, 0}, {0, -1.2f}, {0, 1.2f}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}}) {
            canvas_->Text(text, {at.x + d.x, at.y + d.y}, px, kHalo, bold);
        }
        canvas_->Text(text, at, px, colour, bold);
    }

    void DrawTitleAndLegend() {
        canvas_->Text(map_.title, {kPad, kPad - 4}, 24, kText, true);
        // A cursor for the column right of the map. The helpers heading and row move y down, so
        // the order of the calls below is the layout.
        float x = origin_.x + mapW_ + kPad, y = origin_.y;
        auto heading = [&](const std::string& text) {
            canvas_->Text(text, {x, y}, 16, kText, true);
            y += 26;
        };
        auto row = [&](const std::string& text, auto&& swatch) {
            swatch(kv::Vec2{x + 12, y + 9});
            canvas_->Text(text, {x + 30, y}, 14, kText);
            y += 24;
        };
        heading("Enemies (kind, level)");
        std::map<std::string, int> counts;
        for (const auto& e : map_.enemies) ++counts[e.kind];
        for (const auto& kind : kinds_) {
            // The list may cover a whole run, so kinds this level lacks get no row. The others
            // keep the colour of their place in that list.
            if (!counts.count(kind)) continue;
            row(kind + " x" + std::to_string(counts[kind]), [&](kv::Vec2 c) {
                const std::vector<kv::Vec2> hull{{c.x + 10, c.y}, {c.x + 3, c.y - 4}, {c.x - 10, c.y - 3.5f}, {c.x - 10, c.y + 3.5f}, {c.x + 3, c.y + 4}};
                canvas_->Fill(hull, KindColour(kind));
            });
        }
        canvas_->Text("L3: its starting level", {x, y}, 13, WithAlpha(kText, 200));
        y += 30;
        heading("Key");
        row("player's start", [&](kv::Vec2 c) {
            const std::vector<kv::Vec2> hull{{c.x + 10, c.y}, {c.x + 3, c.y - 4}, {c.x - 10, c.y - 3.5f}, {c.x - 10, c.y + 3.5f}, {c.x + 3, c.y + 4}};
            canvas_->Fill(hull, kPlayer);
        });
        row("patrol route", [&](kv::Vec2 c) {
            canvas_->Stroke({{c.x - 10, c.y}, {c.x + 10, c.y}}, 2.2f, kKindColours[0], false, 6);
            canvas_->FillCircle({c.x + 10, c.y}, 2.6f, kKindColours[0]);
        });
        row("firing arcs and range", [&](kv::Vec2 c) {
            canvas_->Fill({c, {c.x + 11, c.y - 8}, {c.x + 11, c.y + 8}}, WithAlpha(kKindColours[0], 150));
            canvas_->Fill({c, {c.x - 11, c.y - 8}, {c.x - 11, c.y + 8}}, WithAlpha(kKindColours[0], 150));
        });
        row("skill pickup", [&](kv::Vec2 c) {
            canvas_->Fill({{c.x, c.y - 7}, {c.x + 7, c.y}, {c.x, c.y + 7}, {c.x - 7, c.y}}, kPickup);
        });
        row("rock or island", [&](kv::Vec2 c) { canvas_->Fill(MapCanvas::Circle(c, 7, 12), kLand); });
        row("navigation surface", [&](kv::Vec2 c) {
            canvas_->Fill({{c.x - 10, c.y - 7}, {c.x + 10, c.y - 7}, {c.x + 10, c.y + 7}, {c.x - 10, c.y + 7}}, kNavWater);
        });
        row("sea off the surface", [&](kv::Vec2 c) {
            canvas_->Fill({{c.x - 10, c.y - 7}, {c.x + 10, c.y - 7}, {c.x + 10, c.y + 7}, {c.x - 10, c.y + 7}}, kSea);
        });
        row("the sea's bound", [&](kv::Vec2 c) { canvas_->Stroke({{c.x - 10, c.y}, {c.x + 10, c.y}}, 3, kBound); });
        row("player held inside", [&](kv::Vec2 c) {
            canvas_->Stroke({{c.x - 10, c.y}, {c.x + 10, c.y}}, 1.2f, WithAlpha(kBound, 150), false, 5);
        });
        y += 10;
        // A scale bar of a round length near 100 pixels.
        float units = 100 / scale_;
        const float steps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
        // Takes the first step that is at least 60 pixels long. At 4.07 pixels per unit, 10 units
        // make 41 pixels and 20 make 81, so the bar reads "20 units". If no step is long enough,
        // the bar stays at 100 pixels with whatever number that gives.
        for (float s : steps) {
            if (s * scale_ >= 60) {
                units = s;
                break;
            }
        }
        const float len = units * scale_;
        canvas_->Stroke({{x, y + 8}, {x + len, y + 8}}, 3, kText);
        canvas_->Stroke({{x, y + 2}, {x, y + 14}}, 2, kText);
        canvas_->Stroke({{x + len, y + 2}, {x + len, y + 14}}, 2, kText);
        char text[64];
        std::snprintf(text, sizeof text, "%g units", units);
        canvas_->Text(text, {x + len + 10, y}, 14, kText);
        y += 30;
        canvas_->Text("north (+z) is up", {x, y}, 13, WithAlpha(kText, 200));
    }

    const LevelMap& map_;
    const std::vector<std::string>& kinds_;
    MapCanvas* canvas_ = nullptr;
    kv::Vec2 worldMin_{}, origin_{};
    float scale_ = 1, mapW_ = 0, mapH_ = 0;
    // Filled by DrawPickups and DrawShips, read by DrawLabels; anchors are in pixels.
    std::vector<Label> labels_;
};

// The set drops duplicates and sorts by name, so colours depend on which kinds occur and not on
// the order of levels or ships.
std::vector<std::string> KindsOf(const std::vector<LevelMap>& maps) {
    std::set<std::string> kinds;
    for (const auto& m : maps) {
        for (const auto& e : m.enemies) kinds.insert(e.kind);
    }
    return {kinds.begin(), kinds.end()};
}

}  // namespace

// The objects in roots are needed only during the call. The first active surface stands for the
// sea and the first active player for the start.
LevelMap ReadLevelMap(const std::string& scene, const std::vector<kv::SceneObject*>& roots,
                      const std::filesystem::path& assets) {
    LevelMap map;
    map.scene = scene;
    map.title = SceneName(scene);
    // The start menu's title carries the level's own name, if it has one.
    for (auto* indicator : ActiveComponents<LevelIndicator>(roots)) {
        if (indicator->levelName.empty()) continue;
        map.title += " - " + indicator->levelName;
        break;
    }
    // Has to come before the surface is read, so that its mesh is there for the triangles below.
    kv::NavBakeStore::LoadOrBake(roots, scene, assets / kv::NavBakeStore::FileFor(scene));
    const auto surfaces = ActiveComponents<kv::NavSurface>(roots);
    if (!surfaces.empty()) {
        const kv::NavSurface& sea = *surfaces.front();
        map.hasSea = true;
        map.seaCentre = sea.Owner().Place().Position();
        map.seaSize = sea.size;
        if (sea.Mesh()) map.water = sea.Mesh()->Triangles();
        if (const auto* bound = sea.Owner().GetComponent<Movement::SeaBound>()) map.boundMargin = bound->margin;
    }
    // The same outlines that the level check tests ships and checkpoints against.
    map.obstacles = ObstacleOutlines(roots, kv::Layers::Mask({"Obstacle"}));
    const auto players = ActiveComponents<Movement::PlayerMovement>(roots);
    if (!players.empty()) {
        map.hasPlayer = true;
        map.playerStart = players.front()->Owner().Place().Position();
        map.playerForward = players.front()->Owner().Place().Forward();
    }
    ReadEnemies(roots, map);
    ReadPickups(roots, map);
    return map;
}

// Colours come from this level's kinds alone, so they may differ from those WriteLevelMaps gives
// the same level. The frame is optional and lets a caller find world positions in the image.
kv::Image DrawLevelMap(const LevelMap& map, MapFrame* frame) {
    // Needs a name of its own because Painter keeps only a reference to it.
    const std::vector<std::string> kinds = KindsOf({map});
    Painter painter(map, kinds);
    if (frame) *frame = painter.Frame();
    return painter.Draw();
}

// Reads all levels first and draws them afterwards. A level that cannot be read or written is
// reported and the others still get their maps; only a missing output folder stops the run early.
LevelMapsResult WriteLevelMaps(const std::filesystem::path& assets, const std::string& buildList,
                               const std::filesystem::path& outDir) {
    LevelMapsResult result;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        result.problems.push_back({outDir.string(), "", "", "cannot make the folder for the maps: " + ec.message()});
        return result;
    }
    std::vector<LevelMap> maps;
    // Copied when the list arrives, because the scene callback gets only an index and
    // IsPlayableLevel needs the list; VisitScenes delivers it before any scene.
    kv::BuildList list;
    VisitScenes(
        assets, buildList, result.problems, [&](const kv::BuildList& l) { list = l; },
        [&](int index, const std::string& path, const std::vector<kv::SceneObject*>& roots) {
            if (!IsPlayableLevel(list, index)) return;
            try {
                maps.push_back(ReadLevelMap(path, roots, assets));
            } catch (const std::exception& e) {
                result.problems.push_back({path, "", "", std::string("cannot map it: ") + e.what()});
            }
        });
    // Complete only once all levels are read; sharing it gives a kind the same colour on each map
    // of the run.
    const std::vector<std::string> kinds = KindsOf(maps);
    for (const LevelMap& map : maps) {
        const std::filesystem::path file = outDir / (SceneName(map.scene) + ".png");
        if (!kv::WritePng(Painter(map, kinds).Draw(), file)) {
            result.problems.push_back({file.string(), "", "", "cannot be written"});
            continue;
        }
        result.written.push_back(file);
    }
    return result;
}

}  // namespace GameCore::Tools
