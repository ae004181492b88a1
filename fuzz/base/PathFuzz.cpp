// Path texts: every function answers without harm, a non-empty path never resolves to nothing,
// resolving is idempotent, and a root is a root only when the path names one.
#include "kvbase/util/io/Path.h"

#include "support/FuzzCheck.h"

#include <string>

namespace {

std::string Std(const String& text)
{
    return std::string(text.CStr(), text.Length());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs are short texts of separators, dots, "?", drive letters and names; a zero byte ends one.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const String path(text.c_str());
    namespace P = Util::Path;

    const String resolved = P::ResolveDotDot(path);
    if (!path.IsEmpty()) {
        FUZZ_CHECK(!resolved.IsEmpty());
        FUZZ_CHECK(!P::Simplify(path).IsEmpty());
        FUZZ_CHECK(Std(P::Simplify(path)).back() == '/');
    }
    FUZZ_CHECK(Std(resolved).find('\\') == std::string::npos);
    FUZZ_CHECK(Std(P::ResolveDotDot(resolved)) == Std(resolved));
    FUZZ_CHECK(P::IsSame(path, resolved));
    if (P::IsRoot(path) && !path.IsEmpty()) {
        const std::string simple = Std(P::Simplify(path));
        FUZZ_CHECK(simple == "/" || (simple.size() == 3 && simple[1] == ':'));
    }
    if (!path.IsEmpty() && !P::IsRelative(path)) {
        // An address longer than 2084 characters is refused: only a long text can come back empty.
        const std::string url = Std(P::ToFileUrl(path));
        FUZZ_CHECK(url.empty() ? text.size() * 3 + 7 > 2084 : url.rfind("file://", 0) == 0);
    }

    // The rest must only answer; their results depend on the file system and $HOME.
    (void)P::ToNative(path);
    (void)P::ToNativeFolder(path);
    (void)P::ToCanonical(path);
    (void)P::GetParent(path);
    (void)P::GetParentFolder(path);
    (void)P::GetBaseName(path);
    (void)P::GetExtension(path);
    (void)P::GetDisplayName(path);
    (void)P::ToBackslashes(path);
    (void)P::ToForwardSlashes(path);
    (void)P::AsFolder(path);
    return 0;
}
