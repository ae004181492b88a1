/*
 * Fills the canvas font table from one constant list, with every font in the Tahoma face and
 * differing only in size, bold and underline.
 */
#include "vesk/views/EditorFonts.h"

#include "ui/core/Canvas.h"
#include "ui/core/Font.h"

#include <memory>

namespace UI {

void InstallEditorFonts(Canvas& canvas)
{
    struct Entry {
        unsigned index;
        float size;
        bool bold;
        bool underline;
    };
    // The index in a row picks the table slot, not the row's place: the third row fills slot 17.
    // Changing an index therefore changes which text uses the font.
    static constexpr Entry kFonts[] = {
        {0, 10.0f, true, false}, {1, 11.0f, false, false}, {17, 11.0f, false, true}, {2, 9.0f, true, false},
        {3, 9.0f, true, true},   {4, 8.0f, true, false},   {5, 12.0f, true, false},  {6, 12.0f, true, true},
        {7, 16.0f, true, false}, {8, 12.0f, false, false}, {9, 12.0f, false, true},  {10, 9.0f, false, false},
        {11, 9.0f, true, false}, {12, 10.0f, true, false}, {13, 11.0f, true, false}, {14, 12.0f, true, false},
        {15, 9.8f, true, false}, {16, 9.8f, false, false},
    };
    for (const Entry& entry : kFonts) {
        FontDescription description(String("Tahoma"), entry.size, 0);
        description.bold = entry.bold;
        description.underline = entry.underline;
        canvas.SetFont(entry.index, std::make_shared<Font>(&canvas, description));
    }
}

} // namespace UI
