#include "ui/platform/InlineEdit.h"

#include "ui/core/Font.h"

namespace UI::Native {

int RunInlineEditLoop(InlineEditRequest&, Font&, InlineEditVariant) { return 1; }

String ReadEditText(NativeWindow) { return String(); }

std::unique_ptr<Font> CreateInlineEditFont(Canvas*) { return nullptr; }

bool PlatformSupportFactory::RunInlineTextEdit(Frame&, const Point&, String&, std::optional<int32_t>,
                                               const std::vector<uint8_t>&, uint8_t, int)
{
    return false;
}

bool PlatformSupportFactory::RunInlineKeyCapture(Frame&, const Point&, std::optional<bool>&, std::optional<bool>&,
                                                 std::optional<bool>&, std::optional<bool>&, std::optional<int32_t>&,
                                                 std::optional<int32_t>, int)
{
    return false;
}

} // namespace UI::Native
