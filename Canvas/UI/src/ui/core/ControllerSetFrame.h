#pragma once

#include "kvbase/util/params/ControllerSet.h"
#include "ui/core/Frame.h"

namespace UI {

// A frame that also hands out parameter controllers by name, for parameter-bound widgets; the
// plug-in's editor frame implements the lookups. The controller-set side is destroyed first.
class ControllerSetFrame : public Frame, public Controller::ControllerSet {
public:
    using Frame::Frame;
    ~ControllerSetFrame() override = default;
};

} // namespace UI
