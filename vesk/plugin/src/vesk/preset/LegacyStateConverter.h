#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Util {
class ByteStream;
}

namespace Preset {

class LegacyPresetFileHandler;
struct LegacyValues;

// Turns the old synthesizer state into the layout the synthesizer element
// reads: the layers with their sample paths renamed, wavetable names from the
// old LFO shapes, the macro names and editor state as they were, and the
// modulation routes the old switches and route records stood for. Switches
// effects on and records LFO use in the legacy values on the way.
// The loading thread.
class LegacyStateConverter {
public:
    // Both outlive the converter.
    LegacyStateConverter(LegacyPresetFileHandler& handler, LegacyValues& values);

    // Throws Util::Exception::DataStreamIO when the old bytes end early or hold
    // a count the bytes left cannot carry.
    std::vector<uint8_t> Convert(const std::vector<uint8_t>& oldState);

private:
    struct Route {
        String source;
        String targetElement;
        String targetParam;
        uint32_t slot;
    };
    struct OldRoute {
        int32_t source;
        String targetId;
    };

    void ConvertLayer(Util::ByteStream& in, Util::ByteStream& out, uint32_t layer);
    String ConvertSamplePath(const String& path) const;
    static String ConvertSubPath(const String& path);
    void ReadOldRoutes(Util::ByteStream& in, Util::ByteStream& out);
    void ReadOldRoute(Util::ByteStream& in);
    std::vector<Route> BuildRoutes();
    // The next cutoff slot; none once the three are taken.
    bool TakeCutoffSlot(uint32_t& slot);

    LegacyPresetFileHandler& handler_;
    LegacyValues& values_;
    std::vector<OldRoute> oldRoutes_;
};

} // namespace Preset
