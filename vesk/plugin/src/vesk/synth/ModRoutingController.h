#pragma once

#include "kvbase/util/DataStream.h"
#include "kvbase/util/Exception.h"
#include "kvbase/util/String.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace DSP::Vesk {

// The modulation routing controller; a new one comes with every configuration
// of the element set. UI thread.
class ModRoutingController {
public:
    ModRoutingController() = default;
    ModRoutingController(const ModRoutingController&) = delete;
    ModRoutingController& operator=(const ModRoutingController&) = delete;

    // Fires after every routing change.
    boost::signals2::signal<void()>& GetChangedSignal() { return changed_; }

    // Takes a module by name with its source number; kept in call order until the
    // controller routes modules.
    void RegisterModule(const String& moduleName, uint32_t source) { registered_.emplace_back(moduleName, source); }
    const std::vector<std::pair<String, uint32_t>>& GetRegisteredModules() const { return registered_; }

    // One routing: source module and output, target module and input, slot.
    struct Record {
        String sourceModule;
        String sourceOutput;
        String targetModule;
        String targetInput;
        uint32_t slot = 0;
    };
    static constexpr uint32_t kBlockStart = 0xDEADFEEDu;
    static constexpr uint32_t kBlockEnd = 0xDEADBABEu;

    // The routing block; stream errors pass to the caller.
    bool WriteRouting(Util::DataStream& stream) const
    {
        stream << kBlockStart;
        for (const Record& record : records_)
            WriteRecord(stream, record);
        stream << kBlockEnd;
        return true;
    }
    void WriteDefaultRouting(Util::DataStream& stream) const
    {
        stream << kBlockStart;
        WriteRecord(stream, {String("ENV4"), String("Output"), String("Master"), String("Gain"), 2});
        stream << kBlockEnd;
    }
    // Replaces every routing by the block's; false when the stream fails.
    bool ReadRouting(Util::DataStream& stream)
    {
        try {
            uint32_t marker = 0;
            stream >> marker;
            records_.clear();
            while (!stream.AtEnd()) {
                const uint64_t at = stream.GetPosition();
                stream >> marker;
                if (marker == kBlockEnd)
                    break;
                stream.SetPosition(at);
                Record record;
                stream.ReadString(record.sourceModule).ReadString(record.sourceOutput);
                stream.ReadString(record.targetModule).ReadString(record.targetInput);
                stream >> record.slot;
                records_.push_back(record);
            }
            changed_();
            return true;
        } catch (const ::Exception::Base&) {
            return false;
        }
    }
    const std::vector<Record>& GetRecords() const { return records_; }

private:
    static void WriteRecord(Util::DataStream& stream, const Record& record)
    {
        stream.WriteString(record.sourceModule).WriteString(record.sourceOutput);
        stream.WriteString(record.targetModule).WriteString(record.targetInput);
        stream << record.slot;
    }

    std::vector<Record> records_;
    std::vector<std::pair<String, uint32_t>> registered_;
    boost::signals2::signal<void()> changed_;
};

} // namespace DSP::Vesk
