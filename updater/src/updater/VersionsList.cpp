/*
 * Turns the text of a versions list into update entries for the installed products, and judges
 * whether an address may be opened as a link. CompareVersions splits the body into lines and the
 * lines into fields, then tests each line against each installed product. A bad line or version
 * adds an error and is skipped, so the rest of the list still counts.
 */
#include "updater/VersionsList.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace Updater {

namespace {

// Keeps empty parts: "a||b" gives "a", "" and "b", an empty text gives one empty part, and a text
// ending in the separator gives an empty last part.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

String ToString(const std::string& text)
{
    return String(text.c_str(), unsigned(text.size()));
}

std::string WithoutLineEnds(std::string text)
{
    std::erase(text, '\n');
    std::erase(text, '\r');
    return text;
}

} // namespace

VersionsComparison CompareVersions(const std::string& body, const std::vector<InstalledProduct>& installed)
{
    VersionsComparison result;
    for (const std::string& line : Split(body, '\n')) {
        const std::vector<std::string> fields = Split(line, '|');
        if (fields.size() < 3) {
            result.errors.push_back(String("Incorrectly formatted version line"));
            continue;
        }
        result.anyVersionLine = true;
        const String available = ToString(fields[1]);
        for (const InstalledProduct& product : installed) {
            // strcmp stops at a NUL byte, so the length test is needed to reject a field that
            // matches only up to an embedded NUL.
            if (std::strcmp(product.name.CStr(), fields[0].c_str()) != 0 || product.name.Length() != fields[0].size())
                continue;
            const checked_value<float> have = product.version.ToFloat();
            const checked_value<float> offered = available.ToFloat();
            if (!have || !offered) {
                result.errors.push_back(String("Incorrectly formatted version for %1 %2 %3")
                                            .Arg(product.name)
                                            .Arg(product.version)
                                            .Arg(available));
                continue;
            }
            // Equal versions give no entry: 2.5 offered against 2.5 installed is skipped, 2.6 is
            // taken.
            if (!(*offered > *have))
                continue;
            auto entry = std::make_shared<UpdateEntry>();
            entry->productName = product.name;
            entry->installedVersion = product.version;
            entry->availableVersion = available;
            // On a three-field line ending in CR LF, the CR is still attached to the address and
            // has to go.
            entry->downloadUrl = ToString(WithoutLineEnds(fields[2]));
            if (fields.size() >= 5)
                entry->text = ToString(fields[4]);
            // An empty fourth field still gives a list of one empty string, as Split returns at
            // least one part.
            if (fields.size() >= 4)
                for (const std::string& item : Split(fields[3], ','))
                    entry->list.push_back(ToString(item));
            result.updates.push_back(std::move(entry));
        }
    }
    return result;
}

bool IsOpenableLink(const String& address)
{
    const char* text = address.CStr();
    const size_t length = address.Length();
    // A length that differs from strlen means an embedded NUL, behind which part of the address
    // would be hidden from C string functions.
    if (length > 2048 || std::strlen(text) != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    for (const char* scheme : {"http://", "https://"}) {
        const size_t n = std::strlen(scheme);
        if (length > n && strncasecmp(text, scheme, n) == 0 && text[n] != '/')
            return true;
    }
    return false;
}

} // namespace Updater
