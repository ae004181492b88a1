/*
 * Reads layout documents from disk or the resource archive and hands them to ApplyDocumentIn.
 * LoadIn prefers the folder's file and falls back to the archive. One LoadState travels through
 * all nested loads, so nesting and the number of windows are bounded for the load as a whole; Load
 * and LoadFromFile each start a new one. Read and parse failures come back as false, which lets a
 * caller try the next source.
 */
#include "kvbase/util/Exception.h"
#include "kvbase/util/io/File.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Layout.h"
#include "ui/core/LayoutLoadState.h"

#include <tinyxml2.h>

#include <string>

namespace UI::Layout {

namespace {

// The bytes end at the first NUL, as the text is parsed.
bool Parse(tinyxml2::XMLDocument& document, const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0 || size > kMaxFileBytes)
        return false;
    // The copy supplies the terminating NUL that parsing from c_str relies on; the source bytes
    // need not have one.
    const std::string text(reinterpret_cast<const char*>(data), size);
    return document.Parse(text.c_str()) == tinyxml2::XML_SUCCESS;
}

} // namespace

String InFolder(const String& folder, const String& relativePath)
{
    return Util::Path::Combine(Util::Path::AsFolder(folder), relativePath);
}

bool ReadEmbedded(tinyxml2::XMLDocument& document, const String& resourceName)
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!Util::ResourceManager::Instance().TryFind(resourceName, data, size))
        return false;
    return Parse(document, data, size);
}

bool LoadFromFileIn(LoadState& state, const String& path, Frame* frame, Window* window)
{
    const String normalized = Util::Path::Normalize(path);
    if (normalized.IsEmpty() || !Util::File::Exists(normalized))
        return false;
    tinyxml2::XMLDocument document;
    try {
        Util::File file(normalized);
        file.Open(Util::File::OpenRead | Util::File::OpenBinary);
        const checked_value<uint64_t> size = file.GetSize();
        // Tested before reading, so that an oversized file is not brought into memory; Parse tests
        // the size of the bytes really read.
        if (!size || *size == 0 || *size > kMaxFileBytes)
            return false;
        const std::vector<uint8_t> bytes = file.ReadRemaining();
        if (!Parse(document, bytes.data(), bytes.size()))
            return false;
    } catch (const ::Exception::Base&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
    // A file's nested layouts come from the archive only.
    return ApplyDocumentIn(state, String(), document, frame, window);
}

bool LoadIn(LoadState& state, const String& folder, const String& relativePath, Frame* frame, Window* window)
{
    // A failure here, even a well-formed file with the wrong root element, moves on to the archive
    // entry of the same relative path.
    if (!folder.IsEmpty() && LoadFromFileIn(state, InFolder(folder, relativePath), frame, window))
        return true;
    tinyxml2::XMLDocument document;
    if (!ReadEmbedded(document, relativePath))
        return false;
    // The folder is passed on, so layouts named inside an archive document are looked for there
    // first.
    return ApplyDocumentIn(state, folder, document, frame, window);
}

bool Load(const String& folder, const String& relativePath, Frame* frame, Window* window)
{
    LoadState state;
    ApplyingScope scope(state, relativePath);
    return LoadIn(state, folder, relativePath, frame, window);
}

bool LoadFromFile(const String& path, Frame* frame, Window* window)
{
    LoadState state;
    return LoadFromFileIn(state, path, frame, window);
}

} // namespace UI::Layout
