#pragma once

#include "kvbase/util/Object.h"

#include <cstdint>

namespace UI {

class VeskController;

// What the piano controller asks of the piano view. UI thread.
class PianoViewBase {
public:
    virtual void Refresh() = 0;
    // The keyboard forgets the keys it shows pressed and redraws completely.
    virtual void ClearKeyboard() = 0;

protected:
    ~PianoViewBase() = default;
};

// The on-screen keyboard and its two wheels, played into the synth element. UI thread.
class PianoController : public Object {
public:
    static constexpr uint8_t kVelocity = 100;

    explicit PianoController(VeskController* root);
    ~PianoController() override;

    void SetView(PianoViewBase* view) { view_ = view; }
    void NoteOn(uint8_t note);
    void NoteOff(uint8_t note);
    // Whole steps only: the fraction is dropped.
    void SetPitchWheel(float value);
    void SetModWheel(float value);
    void Refresh();
    void ClearKeyboard();

private:
    PianoViewBase* view_ = nullptr;
    VeskController* root_;
};

} // namespace UI
