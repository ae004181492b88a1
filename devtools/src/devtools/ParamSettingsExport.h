#pragma once

#include "kvbase/util/text/String.h"

#include <vector>

namespace UI {

// One exported row of the parameter panel, as its texts stand.
struct ParamSettingsRow {
    String elementId;
    String paramId;
    String type;
    int serialization = 0;
    String order;
    String name;
    String category;
};

// Seven tab-separated fields per row, each row ending in a line feed.
String MakeParamSettingsText(const std::vector<ParamSettingsRow>& rows);

// The chosen path with ".paramsettings" appended unless it already ends so (any letter case).
String WithParamSettingsSuffix(const String& path);

// Writes the text beside the file and renames it over, so a failed write leaves any old file
// whole and no partial one. False when the text could not be written. Any thread.
bool WriteWholeFile(const String& path, const String& text);

} // namespace UI
