#include "ui/platform/EditBox.h"

namespace UI::Native {

NativeWindow CreateEditBox(NativeWindow, const Rect&, std::u16string_view, const EditBoxStyle&) { return 0; }

std::u16string FilterPastedText(std::span<const uint8_t>) { return {}; }

} // namespace UI::Native
