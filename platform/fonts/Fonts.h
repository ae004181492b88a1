#pragma once

#include <optional>
#include <string>
#include <vector>

// The system's fonts as fontconfig knows them: the installed list in the form the font lookup
// reads ("Family Bold Italic (TrueType)" → file path) and the file for a face name.
// UI thread (fontconfig's default configuration is not shared between threads here).
namespace Platform::Fonts {

struct InstalledFont {
    std::string name; // family, " Bold", " Italic", then " (TrueType)" or " (OpenType)"
    std::string file; // absolute path
};

// Where Debian's Wine fonts keep the free face metric-compatible with Tahoma (tahoma.ttf,
// tahomabd.ttf); fontconfig is told of it when it exists.
inline constexpr const char* kTahomaFolder = "/usr/share/wine/fonts";

// Every installed .ttf, .ttc and .otf file, in fontconfig's order; empty when fontconfig fails.
std::vector<InstalledFont> ListInstalledFonts();

// What fontconfig should be asked for a face name: the name itself, or for the known Windows
// faces a generic family with a language and a width. Empty language: none.
struct FacePattern {
    std::string family;
    std::string language;
    bool generic = false; // any family fontconfig offers is taken
    int width = 0;        // fontconfig width wanted (FC_WIDTH), 0: any
};
FacePattern PatternForFace(const std::string& faceName);

// The family name lower-cased (ASCII) with white space runs made one space and trimmed.
std::string SimplifiedLower(const std::string& name);

// The file of the face fontconfig matches for the name and style, when that match is the named
// family (or the name is a known Windows face: the face of that name when installed, else its
// stand-in); nullopt otherwise.
struct FaceFile {
    std::string file;
    int index = 0;
};
std::optional<FaceFile> FindFace(const std::string& faceName, bool bold, bool italic);

} // namespace Platform::Fonts
