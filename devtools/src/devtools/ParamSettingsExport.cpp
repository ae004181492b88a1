#include "devtools/ParamSettingsExport.h"

#include "kvbase/util/Path.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace UI {

String MakeParamSettingsText(const std::vector<ParamSettingsRow>& rows)
{
    String text;
    for (const ParamSettingsRow& row : rows)
        text += row.elementId + "\t" + row.paramId + "\t" + row.type + "\t" + String::Number(row.serialization) + "\t" +
                row.order + "\t" + row.name + "\t" + row.category + "\n";
    return text;
}

String WithParamSettingsSuffix(const String& path)
{
    const String suffix(".paramsettings");
    return path.EndsWith(suffix, false) ? path : Util::Path::Normalize(path + suffix);
}

bool WriteWholeFile(const String& path, const String& text)
{
    const std::filesystem::path target(std::string(path.CStr(), path.Length()));
    std::filesystem::path beside = target;
    beside += ".writing";
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(text.CStr(), static_cast<std::streamsize>(text.Length()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(beside, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(beside, target, error);
    if (error) {
        std::filesystem::remove(beside, error);
        return false;
    }
    return true;
}

} // namespace UI
