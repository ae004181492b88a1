/*
 * Forwards a text edit request to one process-wide function pointer. InstallFrameTextEdit has to
 * run before the first RunFrameTextEdit, which otherwise writes a message and aborts; a later
 * install replaces the earlier one. The pointer is a function-local static that starts out null.
 */
#include "ui/core/InlineEdit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace UI::Native {

namespace {

FrameTextEdit& Installed()
{
    static FrameTextEdit edit = nullptr;
    return edit;
}

} // namespace

void InstallFrameTextEdit(FrameTextEdit edit)
{
    Installed() = edit;
}

bool RunFrameTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                      std::vector<uint8_t> refusedCharacters, uint8_t extraFlag, int alignment,
                      InlineEditVariant variant, std::optional<int32_t>* endingKey)
{
    const FrameTextEdit edit = Installed();
    if (edit == nullptr) {
        std::fputs("The toolkit's frame text edit is not installed.\n", stderr);
        std::abort();
    }
    return edit(frame, point, text, width, std::move(refusedCharacters), extraFlag, alignment, variant, endingKey);
}

} // namespace UI::Native
