/*
 * Looks up a link's address by its settings key and enables the link only if the shell can open
 * it.
 */
#include "vesk/panels/ProductLinks.h"

#include "ui/composite/Hyperlink.h"

#include "kvbase/util/DocumentOpener.h"
#include "kvbase/util/io/ConfigFile.h"

namespace UI::ProductLinks {

void Apply(Hyperlink& link, const Util::ConfigFile* settings, const char* key)
{
    const String address = settings ? settings->GetString(String(key), String()) : String();
    link.SetLink(link.GetLinkText(), address);
    const bool usable = Util::CanShellOpen(address);
    link.SetEnabled(usable);
    // Usable links are opaque; others take the palette's alpha, or 100 without one.
    link.SetAlpha(usable ? 255 : link.GetPaletteAlpha(String("VeskDisabledAlpha")).value_or(100));
}

} // namespace UI::ProductLinks
