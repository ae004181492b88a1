#pragma once

namespace Util {
class ConfigFile;
}

namespace UI {

class Hyperlink;

// The web pages the product's notices link to. Their addresses are settings of the editor's
// store, empty unless set, so that no address is built into the program.
namespace ProductLinks {

inline constexpr const char* kSoundLibraryPage = "SoundLibraryPageAddress";
inline constexpr const char* kSoundsPage = "SoundsPageAddress";
inline constexpr const char* kVideosPage = "VideosPageAddress";
inline constexpr const char* kSupportPage = "SupportPageAddress";

// Points the link at the page the setting names. A link the desktop's opener would refuse (no
// address, or not a web page or document) is disabled and drawn at the disabled alpha.
void Apply(Hyperlink& link, const Util::ConfigFile* settings, const char* key);

} // namespace ProductLinks

} // namespace UI
