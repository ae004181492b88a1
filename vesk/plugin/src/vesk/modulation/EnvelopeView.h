#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <memory>

namespace UI {

class ADSRView;
class ModController;
class StretchableBits;

// The envelope panel of the modulation view: the graph editor and the layout's knobs and invert
// button, all bound through "Mod.ENV_...", their MIDI-learn overlays following the selected
// envelope. UI thread only.
class EnvelopeView : public Window {
public:
    EnvelopeView(Frame* frame, Window* parent, const String& name, std::shared_ptr<ModController> controller);
    ~EnvelopeView() override;

    void Draw(DrawContext& context) override;

    void OnSelectedEnvelopeChanged(int32_t envelope);

    ADSRView* GetGraph() const { return graph_; }

private:
    std::shared_ptr<ModController> controller_;
    std::shared_ptr<StretchableBits> background_;
    ADSRView* graph_ = nullptr;
    boost::signals2::scoped_connection selected_;
};

} // namespace UI
