#pragma once
// ShipCard: the player's ship in figures, on the end panels and the pause panel: damage, fire rate,
// critical chance, maximum health and speed, and, beside a shop, what has been bought in it, so a player
// sees what the upgrades did. Refreshed every frame it is shown (a purchase shows at once).

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_text.h"

namespace GameCore {

struct ShipFigures {
    float damage = 0;
    float fireRate = 0;    // shots a second
    float critChance = 0;  // percent
    int maxHealth = 0;
    float speed = 0;
};

class ShipCard : public kv::Component {
    KV_COMPONENT(ShipCard)
public:
    static void Describe(kv::Schema<ShipCard>& s);

    /// "Damage 10.0   Fire rate 1.0/s   Critical 10 %".
    kv::Ref<kv::UiText> combatLine;
    /// "Health 100   Speed 5.0".
    kv::Ref<kv::UiText> shipLine;
    /// "Bought: cannons x1, hull x2", or "Nothing bought here yet"; needs `shop`.
    kv::Ref<kv::UiText> boughtLine;
    /// The shop whose purchases `boughtLine` lists.
    kv::Ref<kv::SceneObject> shop;

    static std::string CombatLine(const ShipFigures& f);
    static std::string ShipLine(const ShipFigures& f);
    /// The player's ship now, from its guns, hull and sails; the saved record's figures for what the
    /// scene lacks (the ship has sunk).
    static ShipFigures Read();

    void OnEnable() override;
    void OnUpdate() override;

private:
    void Refresh();
    static void SetIfChanged(kv::UiText* text, const std::string& value);
};

}  // namespace GameCore
