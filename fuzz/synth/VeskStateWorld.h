#pragma once

// Two synth elements of real element sets, for the state fuzz targets: one reads the
// input, the other reads back what the first then writes. Sample files are looked up
// in a scratch folder of the process's own only; wavetables in the shipped folder.

#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementImpl.h"
#include "dsp/element/ReferenceElementHost.h"

#include "support/FuzzCheck.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace VeskStateFuzz {

inline std::string ScratchFolder()
{
    const char* root = std::getenv("VESK_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(root && *root ? root : "/tmp") /
                                         ("vesk-state-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

struct Synth {
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    DSP::Vesk::VeskElement* element = nullptr;

    explicit Synth(const std::string& folder)
        : set(DSP::Vesk::CreateDSPSet(nullptr, nullptr, &host, nullptr, 7, UI::MakeEditorObjects))
    {
        set->Configure(48000.0f, 1);
        for (const auto& entry : set->GetElements())
            if (auto* vesk = dynamic_cast<DSP::Vesk::VeskElement*>(entry.second.get()))
                element = vesk;
        FUZZ_CHECK(element != nullptr);
        // Stored paths name any file: only the scratch folder may be opened.
        element->SetLibraryFolder(String(folder.c_str()));
        element->SetPoolFileProbe([folder](const String& path) {
            const std::string text = path.CStr();
            return text.rfind(folder, 0) == 0 && text.find("..") == std::string::npos &&
                   std::filesystem::is_regular_file(text);
        });
    }

    // What the audio and UI sides would do between two host calls: every command a load
    // posted runs and is freed. Without it they pile up from input to input, and every
    // input that leaves memory behind costs libFuzzer a leak scan of the whole heap.
    void Settle()
    {
        for (const auto& entry : set->GetElements()) {
            if (auto* element = dynamic_cast<DSP::ElementImpl*>(entry.second.get())) {
                element->ExecutePendingCommands();
                element->ServiceUICommands();
            }
        }
    }

    std::vector<uint8_t> ExtraBytes()
    {
        std::vector<uint8_t> bytes(element->GetExtraBytesSize());
        element->WriteExtraBytes(bytes.data(), uint32_t(bytes.size()));
        return bytes;
    }
    std::vector<uint8_t> State()
    {
        std::vector<uint8_t> bytes(DSP::Element::GetStateSize(*element));
        FUZZ_CHECK(DSP::Element::SaveState(*element, bytes.data(), uint32_t(bytes.size())));
        return bytes;
    }
};

// Built once (an element set costs far more than a load); before each input both
// synthesizers are put back into the state they were built with, and checked to save
// exactly that, so nothing of one input carries into the next.
struct World {
    std::string folder = ScratchFolder();
    Synth reader {folder};
    Synth echo {folder};
    std::vector<uint8_t> fresh = reader.State();

    void Reset()
    {
        for (Synth* synth : {&reader, &echo}) {
            synth->element->SetLoadMode(0, false);
            FUZZ_CHECK(DSP::Element::LoadState(*synth->element, fresh.data(), uint32_t(fresh.size())));
            synth->Settle();
            FUZZ_CHECK(synth->State() == fresh);
        }
    }
};

inline World& TheWorld()
{
    static World world;
    return world;
}

// What every read leaves: the caller's load mode, and no empty UI-state entry.
inline void CheckAfterRead(DSP::Vesk::VeskElement& element, std::pair<uint32_t, bool> mode)
{
    FUZZ_CHECK(element.GetLoadMode() == mode);
    for (const auto& [key, bytes] : element.GetUIStateStore())
        FUZZ_CHECK(!bytes.empty());
}

} // namespace VeskStateFuzz
