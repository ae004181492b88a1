#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

// The system's well-known folders, each with a fixed fallback. Folder paths
// are made with Util::Path::AsFolder (absolute, ending with "/"), except
// GetModuleFolder, which is in native form. Every call asks the system afresh.
// Any thread; not real-time safe.
namespace Util::SpecialFolders {

// The user's documents folder (XDG_DOCUMENTS_DIR); else "~/My Documents/" or
// "~/Documents/" when one exists; else null.
String GetDocuments();
// The folders that hold fonts; "/usr/share/fonts/" alone when none is found.
std::vector<String> GetFonts();
// The folder of the running executable, or of the module (executable or
// shared library) holding addressInModule, up to and including its last "/";
// "./" when the system does not say.
String GetModuleFolder(const void* addressInModule = nullptr);
// The temporary folder ($TMPDIR or /tmp); the current folder when unavailable.
String GetTemp();
// Per-user application data (XDG_DATA_HOME, default ~/.local/share).
String GetAppData();
// Per-user cache files (XDG_CACHE_HOME, default ~/.cache).
String GetCache();
// Where a crash leaves its dump and configuration for the crash reporter: the user's state
// folder + "Tolvane/CrashReports/"; empty without one.
String GetCrashReports();
// Where add-on programs are installed ("/opt/").
String GetProgramFiles();

} // namespace Util::SpecialFolders
