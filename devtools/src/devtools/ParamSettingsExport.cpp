/*
 * Turns the panel's rows into tab-separated text, completes the chosen path and hands both to
 * ReplaceFile for writing.
 */
#include "devtools/ParamSettingsExport.h"

#include "kvbase/util/io/Path.h"
#include "ui/core/ReplaceFile.h"

#include <string>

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
    // Only a path that gets the suffix is normalized; one that already has it comes back
    // unchanged.
    return path.EndsWith(suffix, false) ? path : Util::Path::Normalize(path + suffix);
}

bool WriteWholeFile(const String& path, const String& text)
{
    return ReplaceFile(std::string(path.CStr(), path.Length()), text.CStr(), text.Length());
}

} // namespace UI
