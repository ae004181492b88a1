#pragma once

#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace DSP::Vesk {
class Sample;
}

namespace UI {
namespace Native {
class PopupMenu;
}

class VeskController;

// A pool's context menu of sixteen positions (separators count): copy, paste, load, clear, the
// loop points and the root note from the pool's rendered selection. Shared by the pool view and
// the generator picker. UI thread only.
namespace PoolMenu {

enum Item : uint32_t {
    kCopySample = 0,
    kCopySampleAndSelection = 1,
    kCopyParameters = 2,
    kCopyAll = 3,
    kPasteSample = 5,
    kPasteSampleAndSelection = 6,
    kPasteParameters = 7,
    kPasteAll = 8,
    kLoadSample = 10,
    kClearSample = 11,
    kSetLoopPoints = 13,
    kSetRootNote = 15,
};

// What the menu is built over: whether the pool shows a sample, and whether it holds a rendered
// selection with the root frequency and note name detected in it.
struct State {
    bool hasSample = false;
    bool extracted = false;
    float frequency = 0.0f;
    String noteName;

    static State Of(bool hasSample, const DSP::Vesk::Sample* extracted);
};

// The root note for a detected frequency: 12 log2(f / 8.1757989156), held to the root-note
// parameter's 0..127. None for a frequency that is not finite or not above 0 (nothing detected).
std::optional<float> RootNoteFor(float frequency);

// The menu with its items enabled for the state; the paste items by the formats the clipboard
// offers now.
std::shared_ptr<Native::PopupMenu> Build(VeskController& controller, const State& state);

// Runs the chosen position for the pool (nothing for a pool of 4 or more or a position without
// an action); window owns the clipboard. Then the controllers refresh and the root view lays out.
void Run(VeskController& controller, uint32_t pool, uint32_t item, const State& state, void* window);

// Builds, shows at the cursor owned by owner, and runs what was chosen.
void Show(VeskController& controller, uint32_t pool, const State& state, Native::NativeWindow owner, void* window);

} // namespace PoolMenu
} // namespace UI
