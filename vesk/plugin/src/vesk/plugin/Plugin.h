#pragma once

// The instance lives with the plug-in framework; the product code reaches it by this name.
#include "plugincore/Plugin.h"
