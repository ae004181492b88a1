#pragma once

#include "kvbase/util/text/String.h"

// Where the files shipped with the synthesizer (its LFO wavetables, its factory library) lie.
// The plug-in keeps them beside its library; the standalone program beside itself, or in the
// shared install folder. Any thread; not real-time safe (it asks the file system).
namespace DSP::Vesk {

// The folder, in native form ending in "/", named `name` in the first of: the folder of the
// module holding this code, the running program's folder, the install folder
// (`Util::SpecialFolders::GetProgramFiles` + "Tolvane/Vesk 2/"). When none holds it, the
// module's, as if it were there.
String FindShippedFolder(const char* name);

} // namespace DSP::Vesk
