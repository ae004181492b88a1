#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/text/String.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace UI {

class VeskController;

// What the macro views follow: rename requests and the synth element's name changes, which
// it re-emits unchanged. The names themselves live in the synth element. UI thread.
class MacroController : public Object {
public:
    explicit MacroController(VeskController* root);
    ~MacroController() override;

    boost::signals2::signal<void(uint32_t)> RenameRequested;
    boost::signals2::signal<void(uint32_t, String)> NameChanged;

private:
    VeskController* root_;
};

} // namespace UI
