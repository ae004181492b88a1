#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/modulation/ModRoutingController.h"

namespace UI {

namespace {

class RootEditorObjects : public DSP::Vesk::EditorObjects {
public:
    explicit RootEditorObjects(const Context& context)
        : root_(std::make_shared<VeskController>(context.settings, context.plugin, context.set, context.transform))
    {
    }

    const std::shared_ptr<VeskController>& GetRootController() const override { return root_; }

    void CreateControllers(DSP::Vesk::ModRoutingController& routing) override
    {
        root_->CreateControllers();
        // Every routing change is an undo step and marks the preset modified, for as
        // long as both the routing controller and the undo controller exist.
        std::weak_ptr<UndoRedoController> undo = root_->GetUndoRedoController();
        routing.GetChangedSignal().connect([undo] {
            if (const auto target = undo.lock())
                target->PushState(true);
        });
    }

private:
    std::shared_ptr<VeskController> root_;
};

} // namespace

std::unique_ptr<DSP::Vesk::EditorObjects> MakeEditorObjects(const DSP::Vesk::EditorObjects::Context& context)
{
    return std::make_unique<RootEditorObjects>(context);
}

} // namespace UI
