#include "plugincore/PluginDefinition.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/text/Translation.h"

PluginDefinition::PluginDefinition() : translator_(std::make_shared<Language::Translator>())
{
    // A missing archive is not an error here: the instance looks resources up itself.
    (void)Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
}

PluginDefinition::~PluginDefinition() = default;

String PluginDefinition::GetSettingsLocation() const
{
    const String path = GetSettingsKeyPath();
    if (!path.IsEmpty())
        return path;
    return String("SOFTWARE/%1/%2").Arg(GetManufacturerName()).Arg(GetShortName());
}
