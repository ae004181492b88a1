#pragma once

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/text/String.h"

#include <memory>

namespace Updater {

// "SOFTWARE\Tolvane\Updater" below the current user: the updater's own settings, the installed
// products and the server addresses.
String SettingsRoot();
std::shared_ptr<Util::ConfigFile> MakeSettings();

// The update server ("UpdateServerURL") and the web site ("WebSiteURL"); when unset, the
// build's defaults (empty unless the build was given them).
String UpdateServerUrl(const Util::ConfigFile& settings);
String WebSiteUrl(const Util::ConfigFile& settings);
// The versions list on the update server; empty without a server.
String VersionsListUrl(const Util::ConfigFile& settings);

} // namespace Updater
