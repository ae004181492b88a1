#include "vesk/controller/VeskController.h"

#include "vesk/controller/UndoRedoController.h"

#include "kvbase/util/ConfigFile.h"

namespace UI {

VeskController::VeskController(Util::ConfigFile* settings, Plugin* plugin, DSP::DSPSet* set,
                               DSP::VeskTransform* transform)
    : Object(String("VeskController")),
      settings_(settings),
      plugin_(plugin),
      set_(set),
      transform_(transform),
      standaloneTempo_(settings ? settings->GetFloat(String("SAHostTempo"), 120.0f) : 120.0)
{
}

VeskController::~VeskController() = default;

void VeskController::CreateControllers()
{
    if (!undoRedo_)
        undoRedo_ = std::make_shared<UndoRedoController>();
}

} // namespace UI
