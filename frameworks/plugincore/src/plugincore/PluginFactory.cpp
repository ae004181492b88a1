/*
 * Default object creation for products that override neither method: no window side, and a plain
 * Plugin on the heap that the caller takes over.
 */
#include "plugincore/PluginFactory.h"

#include "plugincore/Plugin.h"
#include "plugincore/PluginEditorHost.h"

std::unique_ptr<PluginEditorHost> PluginFactory::CreateEditorHost(Plugin& /*instance*/)
{
    return nullptr;
}

Plugin* PluginFactory::CreatePlugin(const PluginCreationArgs& args)
{
    return new Plugin(args.host, args.hostReference, args.hostText, args.hostRecord, args.sampleRate,
                      args.channelFormat, args.reserved, args.diagnostic);
}
