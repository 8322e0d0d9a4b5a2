#pragma once
// PlayedEnabling: a component whose enabling a pool may do itself, for a copy it keeps switched off while
// nothing draws the frames (see TextPool). PlayEnabling does exactly what its OnEnable does.

class PlayedEnabling {
public:
    virtual void PlayEnabling() = 0;

protected:
    ~PlayedEnabling() = default;
};
