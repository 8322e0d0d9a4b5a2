#pragma once
// TextPool: the ring of floating texts a FloatingTextManager hands out. While nothing draws the frames, a
// plain text (its labels, a sound and one component whose enabling can be played, such as a pitch
// randomizer) is not switched on: the pool keeps each copy's on/off as its object's would be and does what
// switching it on would do that is heard or feeds play (the pitch drawn from the shared random numbers,
// the sound after the updates). Drawn, or for any other template, the copies are switched on and off.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/vec2.h"
#include "engine/services/audio_source.h"
#include "game/libraries/floating_text/floating_canvas.h"
#include "game/libraries/pool/played_enabling.h"
#include "game/libraries/pool/pool_base.h"

namespace FloatingText {

class TextPool : public PoolBase<FloatingCanvas> {
    KV_COMPONENT(TextPool)
public:
    static void Describe(kv::Schema<TextPool>& s) { PoolBase<FloatingCanvas>::Describe(s); }
    /// Its manager gives it the template at creation, so the data never names one.
    void Validate() const {}
    /// Makes `count` inactive copies of `textTemplate` under this object.
    void Init(FloatingCanvas* textTemplate, int count);

    /// The front copy, placed at the world position and on (as Get(position)), moved to the back.
    FloatingCanvas& Show(kv::Vec3 position);
    /// The end of a text's fade: its copy goes off (as switching its object off).
    void SwitchOff(uint32_t copy);
    /// Whether copy i (in the order the copies were made) is on, switched or played.
    bool Showing(std::size_t copy) const;
    /// Whether the pool may play its copies itself while nothing draws (see above).
    bool PlaysCopies() const { return plain_; }
    /// Copy i, in the order the copies were made (null if destroyed).
    FloatingCanvas* Copy(std::size_t i) const { return CopyAt(i); }

    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    /// What switching copy `slot` on does that is heard or feeds play: its played component's enabling (a
    /// pitch), its sound after the updates.
    void Enabling(uint32_t slot);

    struct Slot {
        bool on = false;     // as the copy's own flag
        bool sound = false;  // its sound waits for the end of the frame's updates
        bool quiet = false;  // switched on to be seen while on already: its pitch and sound were taken
        kv::AudioSource* source = nullptr;
        kv::Component* played = nullptr;  // the component whose enabling the pool plays (a pitch randomizer)
        PlayedEnabling* enabling = nullptr;
    };
    bool plain_ = false;
    bool hierarchyOff_ = false;  // the pool's object was switched off with copies on
    std::vector<Slot> slots_;
    std::vector<uint32_t> sounding_;
};

}  // namespace FloatingText
