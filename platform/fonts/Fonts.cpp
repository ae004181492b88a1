#include "platform/fonts/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <memory>
#include <sys/stat.h>

namespace Platform::Fonts {

namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string LowerExtension(const std::string& file)
{
    const auto dot = file.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::optional<std::string> GetString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value));
}

int GetInt(FcPattern* pattern, const char* object, int fallback)
{
    int value = fallback;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

bool IsFolder(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// fontconfig's configuration, loaded once and released at exit (its tables are otherwise held
// where leak checkers cannot see them), with the folder of the metric-compatible Tahoma added
// when it is installed: Debian keeps it out of the system's font folders.
bool Initialized()
{
    struct Library {
        Library() : ready(FcInit() == FcTrue)
        {
            if (ready && IsFolder(kTahomaFolder))
                FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(kTahomaFolder));
        }
        ~Library()
        {
            if (ready)
                FcFini();
        }
        bool ready;
    };
    static const Library library;
    return library.ready;
}

} // namespace

std::string SimplifiedLower(const std::string& name)
{
    std::string result;
    bool space = false;
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = !result.empty();
            continue;
        }
        if (space)
            result.push_back(' ');
        space = false;
        result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return result;
}

FacePattern PatternForFace(const std::string& faceName)
{
    struct Known {
        const char* face;
        const char* family;
        const char* language;
        int width;
    };
    // Layouts were drawn for these faces' widths: Arial asks for its metric-compatible face (the
    // configuration's alias, else the default sans), Tahoma, a narrow face, for a semi-condensed
    // sans when its own metric-compatible face is not installed (FindFace asks for that first).
    static const Known kKnown[] = {{"arial", "Arial", "", 0},
                                   {"arial unicode ms", "sans-serif", "", 0},
                                   {"tahoma", "sans-serif", "", FC_WIDTH_SEMICONDENSED},
                                   {"ms shell dlg", "sans-serif", "", 0},
                                   {"new gulim", "sans-serif", "ko", 0},
                                   {"microsoft jhenghei", "sans-serif", "zh-tw", 0}};
    const std::string simplified = SimplifiedLower(faceName);
    for (const Known& known : kKnown) {
        if (simplified == known.face)
            return {known.family, known.language, true, known.width};
    }
    return {faceName, std::string(), false};
}

std::vector<InstalledFont> ListInstalledFonts()
{
    std::vector<InstalledFont> fonts;
    if (!Initialized())
        return fonts;
    Pattern pattern(FcPatternCreate());
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    if (set == nullptr)
        return fonts;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        // The last family is the face's own (legacy) name, as the system's list names it:
        // a condensed face lists the whole family first.
        std::optional<std::string> family;
        FcChar8* value = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &value) == FcResultMatch && value != nullptr; ++n)
            family = std::string(reinterpret_cast<const char*>(value));
        const auto file = GetString(font, FC_FILE);
        if (!family || !file)
            continue;
        const std::string extension = LowerExtension(*file);
        const char* tag = extension == "ttf" || extension == "ttc" ? " (TrueType)"
                          : extension == "otf"                     ? " (OpenType)"
                                                                   : nullptr;
        if (tag == nullptr)
            continue;
        std::string name = *family;
        if (GetInt(font, FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_BOLD)
            name += " Bold";
        if (GetInt(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN)
            name += " Italic";
        fonts.push_back({name + tag, *file});
    }
    FcFontSetDestroy(set);
    return fonts;
}

namespace {

std::optional<FaceFile> Match(const std::string& faceName, const FacePattern& wanted, bool bold, bool italic)
{
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.family.c_str()));
    if (!wanted.language.empty())
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(wanted.language.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (wanted.width != 0)
        FcPatternAddInteger(pattern.get(), FC_WIDTH, wanted.width);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return std::nullopt;
    // fontconfig always answers some font: only the named family counts.
    const auto family = GetString(match.get(), FC_FAMILY);
    if (!wanted.generic && (!family || SimplifiedLower(*family) != SimplifiedLower(faceName)))
        return std::nullopt;
    const auto file = GetString(match.get(), FC_FILE);
    if (!file)
        return std::nullopt;
    return FaceFile {*file, GetInt(match.get(), FC_INDEX, 0)};
}

} // namespace

std::optional<FaceFile> FindFace(const std::string& faceName, bool bold, bool italic)
{
    if (faceName.empty() || !Initialized())
        return std::nullopt;
    const FacePattern wanted = PatternForFace(faceName);
    // A known face installed under its own name comes before its stand-in.
    if (wanted.generic) {
        if (auto own = Match(faceName, {faceName, std::string(), false, 0}, bold, italic))
            return own;
    }
    return Match(faceName, wanted, bold, italic);
}

} // namespace Platform::Fonts
