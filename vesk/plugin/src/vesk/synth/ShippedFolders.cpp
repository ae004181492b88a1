#include "vesk/synth/ShippedFolders.h"

#include "kvbase/util/io/Dir.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/SpecialFolders.h"

namespace DSP::Vesk {

namespace {

// An address inside this module: the plug-in library when it links the engine, else the
// engine's own shared library or the program.
const char kModuleMarker = 0;

} // namespace

String FindShippedFolder(const char* name)
{
    const String here = Util::SpecialFolders::GetModuleFolder(&kModuleMarker) + name + "/";
    const String candidates[] = {
        here,
        Util::SpecialFolders::GetModuleFolder() + name + "/",
        Util::Path::ToNativeFolder(Util::SpecialFolders::GetProgramFiles()) + "Tolvane/Vesk 2/" + name + "/",
    };
    for (const String& candidate : candidates)
        if (Util::Dir::Exists(candidate))
            return candidate;
    return here;
}

} // namespace DSP::Vesk
