/*
 * Loads a saved patch from XML and prepares its values for the parameter resolver. The file reader
 * finds the text and hands it to the parser, which gathers parameter values and one block of
 * decoded bytes. A separate step then matches each short id to an instance's full parameter name
 * and writes settings in the form ResolveParameter takes. Outputs may be partly filled after a
 * failure, so they count only when the call returns true.
 */
#include "PatchFile.h"

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace PluginHost {

namespace {

// Standard base64 with padding; false on any other character or a cut quantum.
bool DecodeBase64(const char* text, std::vector<uint8_t>& out)
{
    out.clear();
    uint32_t bits = 0;
    int count = 0, padding = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        const char c = *at;
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=')
            value = 0, ++padding;
        else if (c == '\n' || c == '\r' || c == ' ' || c == '\t')
            continue;
        // Once padding has begun, nothing but more padding or white space may follow, and a third
        // padding character fails.
        if (value < 0 || (padding > 0 && c != '=') || padding > 2)
            return false;
        // Four characters of six bits make 24 bits, or three bytes, less one for each padding
        // character: "TWFu" gives 77, 97, 110 and "TWE=" gives 77, 97.
        bits = bits << 6 | uint32_t(value);
        if (++count == 4) {
            const uint8_t bytes[3] = {uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
            out.insert(out.end(), bytes, bytes + 3 - padding);
            bits = 0;
            count = 0;
        }
    }
    // Leftover characters mean a cut quantum. Empty text passes and gives no bytes.
    return count == 0;
}

} // namespace

bool ReadPatch(const std::string& text, Patch& patch, std::string& error)
{
    patch = {};
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("preset: not a patch (") + document.ErrorStr() + ")";
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Name()) != "Vesk2") {
        error = "preset: not a patch (its root is not <Vesk2>)";
        return false;
    }
    // Entries sit exactly two levels below the root. The category's name serves error messages
    // alone, and entries of other kinds are skipped.
    for (const tinyxml2::XMLElement* category = root->FirstChildElement(); category != nullptr;
         category = category->NextSiblingElement()) {
        for (const tinyxml2::XMLElement* entry = category->FirstChildElement(); entry != nullptr;
             entry = entry->NextSiblingElement()) {
            const std::string kind = entry->Name();
            if (kind == "Param") {
                const char* id = entry->Attribute("ParamID");
                const char* value = entry->Attribute("Value");
                if (id == nullptr || value == nullptr) {
                    error = "preset: a <Param> of <" + std::string(category->Name()) + "> lacks ParamID or Value";
                    return false;
                }
                patch.values.push_back({id, value});
            } else if (kind == "ExtraBytes") {
                const char* data = entry->Attribute("Data");
                std::vector<uint8_t> bytes;
                if (data == nullptr || !DecodeBase64(data, bytes)) {
                    error = "preset: the bytes of <" + std::string(category->Name()) + "> do not decode";
                    return false;
                }
                // Only the synthesizer keeps bytes of its own; its are the ones the host places.
                if (!patch.synthBytes.empty()) {
                    error = "preset: more than one element carries bytes";
                    return false;
                }
                patch.synthBytes = std::move(bytes);
            }
        }
    }
    return true;
}

bool ReadPatchFile(const std::string& path, Patch& patch, std::string& error)
{
    std::filesystem::path file = path;
    // With an error code the check does not throw: a path that cannot be examined counts as no
    // folder, and the open below reports it.
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored))
        file /= "Content.veskpatch";
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "preset: cannot read " + file.string();
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file arrives here as empty text, which the XML parser refuses.
    return ReadPatch(text.str(), patch, error);
}

bool PatchSettings(const Patch& patch, const std::vector<ParameterInfo>& parameters, std::vector<std::string>& settings,
                   std::string& error)
{
    settings.clear();
    for (const Patch::Value& value : patch.values) {
        // The leading space makes the whole id match: "Root" fits "Osc Root" but not "Osc
        // Pool0_Root".
        const std::string suffix = " " + value.parameter;
        const ParameterInfo* found = nullptr;
        for (const ParameterInfo& p : parameters) {
            // The size test comes first because the unsigned subtraction would wrap for a shorter
            // name. It also demands some element name before the space.
            if (p.name.size() <= suffix.size() || p.name.compare(p.name.size() - suffix.size(), suffix.size(), suffix))
                continue;
            // The search runs on after a match so that a second one is noticed instead of the
            // first being taken silently.
            if (found != nullptr) {
                error = "preset: " + value.parameter + " names two parameters";
                return false;
            }
            found = &p;
        }
        if (found == nullptr) {
            error = "preset: the instance has no parameter " + value.parameter;
            return false;
        }
        // The full name lets ResolveParameter match exactly. The value goes through as written,
        // and its range is checked there.
        settings.push_back(found->name + "=" + value.value);
    }
    return true;
}

} // namespace PluginHost
