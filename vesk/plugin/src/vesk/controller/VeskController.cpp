#include "vesk/controller/VeskController.h"

#include "vesk/controller/UndoRedoController.h"

namespace UI {

VeskController::VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set,
                               DSP::VeskTransform* transform)
    : Object(String("VeskController")), settings_(settings), plugin_(plugin), set_(set), transform_(transform)
{
}

VeskController::~VeskController() = default;

void VeskController::CreateControllers()
{
    if (!undoRedo_)
        undoRedo_ = std::make_shared<UndoRedoController>();
}

} // namespace UI
