#pragma once

// Walks a built editor's window tree as a user sees it and lists what reads as unfinished: texts
// cut by their box, placeholders, blank buttons, siblings drawn over each other, children drawn
// outside their parent, popups opened away from their control or drawn see-through, and skin
// images a layout names that the packed skins lack.

#include "ui/core/Geometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UI {
class DIBits;
class Window;
} // namespace UI

namespace EditorWalk {

enum class Kind {
    TextTooWide,
    Placeholder,
    EmptyCaption,
    BlankButton,
    Overlap,
    OutsideParent,
    MissingSkin,
    TextOverText,
    PopupAway,
    SeeThrough
};

const char* KindName(Kind kind);
bool ParseKind(const std::string& name, Kind& kind);

struct Failure {
    Kind kind;
    std::string path;  // names up from the root, "/" between
    std::string text;  // the text at fault, or what the failure is about
    UI::Rect box;      // in frame coordinates
    std::string other; // an overlap's lower sibling, or the text drawn under this one
    // One line: kind, path, text and box.
    std::string Line() const;
    // What the table of known open faults names it by: kind, path and, for an overlap, the lower
    // sibling, tab-separated.
    std::string Key() const;
};

// Two siblings one of which the editor lays over the other on purpose: the names are patterns
// ("*" for any run) matched against the upper and the lower sibling's paths; a "%" in the lower one stands for what
// the upper one's last "*" took.
struct DeclaredOverlay {
    const char* upper;
    const char* lower;
    const char* reason;
};

bool PathMatches(const std::string& pattern, const std::string& path);
bool OverlayDeclares(const DeclaredOverlay& overlay, const std::string& upper, const std::string& lower);

// The skin generator's manifest: which packed images are plain plates (no caption, no glyph).
class SkinManifest {
public:
    // Reads manifest.tsv; false when it cannot be read.
    bool Read(const std::string& path);
    bool IsPlainPlate(const std::string& resource) const;
    bool Lists(const std::string& resource) const;
    // True when the pixels equal one of the plain plates the packed skins hold.
    bool LooksLikePlainPlate(const UI::DIBits& image) const;

private:
    std::map<std::string, bool> plain_; // path under UI/png/ -> plain plate
    mutable std::vector<std::shared_ptr<UI::DIBits>> plates_;
    mutable bool platesLoaded_ = false;
};

// A child the editor places a few pixels past its parent's box on purpose: the path is a pattern
// as above, and the child may reach out by at most the given pixels on each side.
struct DeclaredOutside {
    const char* path;
    int left, top, right, bottom;
    const char* reason;
};

// A window that draws nothing of its own, only its children (a transparent strip holding a
// field, say): it lies inside its parent where its shown children do.
struct DeclaredFrame {
    const char* path;
    const char* reason;
};

// Two texts the editor draws over each other on purpose (patterns as for an overlay, "%" in the
// lower one standing for what the upper one's last "*" took).
struct DeclaredTextOverlap {
    const char* upper;
    const char* lower;
    const char* reason;
};

// A window the editor shows over the others on an opaque face of its own (a popup over the root
// view): a text under it is hidden, not crossed, by the texts it holds.
struct DeclaredCover {
    const char* path;
    const char* reason;
};

// A popup a click opened, with the box (frame coordinates) and path of the window clicked.
struct OpenedPopup {
    const UI::Window* popup;
    UI::Rect opener;
    std::string openerPath;
};

// A popup whose place the editor fixes away from the control that opens it (a pattern as above).
struct DeclaredPlace {
    const char* path;
    const char* reason;
};

// A popup or list the editor draws at a fixed opacity over the windows under it: no pixel of its
// face may let more through than that alpha does.
struct DeclaredSeeThrough {
    const char* path;
    int alpha;
    const char* reason;
};

// How far a popup's face may lie from the control that opened it, in pixels.
constexpr int kPopupReach = 4;

struct WalkSetup {
    const SkinManifest* manifest = nullptr;
    std::vector<DeclaredOverlay> overlays;
    std::vector<DeclaredOutside> outside;
    std::vector<DeclaredFrame> frames;
    std::vector<DeclaredTextOverlap> textOverlaps;
    std::vector<DeclaredCover> covers;
    std::vector<OpenedPopup> opened;
    std::vector<DeclaredPlace> places;
    std::vector<DeclaredSeeThrough> seeThrough;
};

// Every shown popup (a UI::PopupWindow) under the window, the window itself included.
std::vector<const UI::Window*> ShownPopups(const UI::Window& window);

// Every visible window under the root (the root's own name starts each path).
std::vector<Failure> WalkTree(const UI::Window& root, const WalkSetup& setup);

// Every image a layout file in the folder names that the packed resources do not hold.
std::vector<Failure> CheckLayoutSkins(const std::string& layoutFolder);

// The path of a window from the root, names joined by "/", an unnamed one as "[index]".
std::string PathOf(const UI::Window& window, const UI::Window* root);

} // namespace EditorWalk
