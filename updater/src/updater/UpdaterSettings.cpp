/*
 * Reads the updater's addresses from its settings, with values fixed at build time as the fallback
 * when a setting is absent.
 */
#include "updater/UpdaterSettings.h"

#ifndef VESK_UPDATE_SERVER_URL
#define VESK_UPDATE_SERVER_URL ""
#endif
#ifndef VESK_WEB_SITE_URL
#define VESK_WEB_SITE_URL ""
#endif

namespace Updater {

String SettingsRoot()
{
    return String("SOFTWARE\\%1\\%2").ArgCString("Tolvane").ArgCString("Updater");
}

std::shared_ptr<Util::ConfigFile> MakeSettings()
{
    return std::make_shared<Util::ConfigFile>(SettingsRoot());
}

String UpdateServerUrl(const Util::ConfigFile& settings)
{
    return settings.GetString(String("UpdateServerURL"), String(VESK_UPDATE_SERVER_URL));
}

String WebSiteUrl(const Util::ConfigFile& settings)
{
    return settings.GetString(String("WebSiteURL"), String(VESK_WEB_SITE_URL));
}

String VersionsListUrl(const Util::ConfigFile& settings)
{
    String server = UpdateServerUrl(settings);
    // An empty server is handed back as it is, so the caller gets an empty address and not a bare
    // path.
    if (server.IsEmpty())
        return server;
    // Drops every trailing slash, since the path brings its own: srv// becomes srv, then
    // srv/products/versions/versions.txt.
    while (server.Length() > 0 && server.CStr()[server.Length() - 1] == '/')
        server = String(server.CStr(), server.Length() - 1);
    return server + "/products/versions/versions.txt";
}

} // namespace Updater
