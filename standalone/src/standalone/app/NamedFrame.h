#pragma once

#include "ui/core/Frame.h"

namespace UI {

// A frame of the program's own with a name of its own: the test-automation bridge names a
// widget by the frame that holds it, so each dialog page's frame can be told apart.
class NamedFrame : public Frame {
public:
    NamedFrame(Canvas* canvas, const String& name) : Frame(canvas) { SetName(name); }
};

} // namespace UI
