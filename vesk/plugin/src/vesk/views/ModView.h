#pragma once

// The modulation view moved to the modulation editors; the developer tools include it here.
#include "vesk/modulation/ModView.h"
