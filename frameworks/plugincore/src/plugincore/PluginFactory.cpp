#include "plugincore/PluginFactory.h"

#include "plugincore/Plugin.h"

Plugin* PluginFactory::CreatePlugin(const PluginCreationArgs& args)
{
    return new Plugin(args.host, args.hostReference, args.hostText, args.hostRecord, args.sampleRate,
                      args.channelFormat, args.reserved, args.diagnostic);
}
