#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

namespace UI {
class Frame;
class Window;
} // namespace UI

// Layout files: XML documents naming a window's children, their geometry, metrics and
// property texts. Layouts come from designers' override folders too, so every reader bounds
// what a document can make it do. UI thread only.
namespace UI::Layout {

// "KvCanvasLayout-1".
String DocumentType();

// Limits on what one load may do.
constexpr int kMaxNesting = 16;
constexpr int kMaxWindowsPerLoad = 10000;
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr int kMaxExtent = 16384;

// A layout name is one path component of letters, digits, space, "_", "." and "-", and not
// "." or "..": names become paths below the layout folder.
bool IsValidName(const String& name);

// The layout folder's relative path of a named layout.
String PathOf(const String& layoutFolder, const String& name);
// The file of a relative path inside a folder.
String InFolder(const String& folder, const String& relativePath);

// Applies a parsed document to the window (or to the frame's top-level windows without one).
// False when the document is not a layout; skipped elements still give true.
bool ApplyDocument(const String& folder, const tinyxml2::XMLDocument& document, Frame* frame, Window* window);
// Parses the archive entry (through the override folder when enabled); false when missing,
// empty, too large or not well formed.
bool ReadEmbedded(tinyxml2::XMLDocument& document, const String& resourceName);
// The folder's file first, then the archive.
bool Load(const String& folder, const String& relativePath, Frame* frame, Window* window);
// False when missing, empty, too large, unreadable or not well formed; file errors are caught.
bool LoadFromFile(const String& path, Frame* frame, Window* window);

// The named layout of the canvas layout folder: from the resource override folder first when
// it is enabled, else from the archive. False for a name that is not valid.
bool LoadNamed(const String& name, Frame* frame, Window* window);
// Writes the named layout into the resource override folder; false without one.
bool SaveNamed(const String& name, Frame* frame, Window* window, bool writeRootGeometry);

// Writes a layout file (and one per nested layout name) to folder + relativePath. The file is
// replaced whole: written beside the target, then renamed over it.
bool SaveToFile(const String& folder, const String& relativePath, Frame* frame, Window* window, bool writeRootGeometry);

} // namespace UI::Layout
