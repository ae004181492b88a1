#pragma once

#include "ui/core/StringWidthCache.h"
#include "ui/core/Window.h"
#include "ui/design/DesignAid.h"
#include "ui/design/PaletteEditor.h"
