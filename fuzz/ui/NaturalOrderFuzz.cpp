// The file explorer's name order over any bytes: three names cut from the input compare as the
// order written down chunk by chunk does, as a strict order (irreflexive, asymmetric,
// transitive; names that are not less either way are the same bytes), and the file order of
// their lower-cased names is a strict weak order.
#include "ui/composite/FileExplorer.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstring>

namespace {

using UI::FileExplorer;
using Entry = UI::FileExplorerNode::FileEntry;

void CheckStrictOrder(bool (*less)(const void*, const void*), const void* const* items,
                      bool (*same)(const void*, const void*))
{
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(!less(items[i], items[i]));
        for (int j = 0; j < 3; ++j) {
            const bool ij = less(items[i], items[j]);
            const bool ji = less(items[j], items[i]);
            FUZZ_CHECK(!(ij && ji));
            if (!ij && !ji)
                FUZZ_CHECK(same(items[i], items[j]));
            for (int k = 0; k < 3; ++k) {
                if (ij && less(items[j], items[k]))
                    FUZZ_CHECK(less(items[i], items[k]));
            }
        }
    }
}

// The order as written down, chunk by chunk from the start, with no shortcut.
bool IsDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE);
}

bool ReferenceLess(const String& x, const String& y)
{
    const auto* a = reinterpret_cast<const unsigned char*>(x.CStr());
    const auto* b = reinterpret_cast<const unsigned char*>(y.CStr());
    const size_t an = x.Length(), bn = y.Length();
    size_t i = 0, j = 0;
    while (i < an && j < bn) {
        const bool da = IsDigit(a[i]), db = IsDigit(b[j]);
        if (da != db)
            return da;
        size_t ie = i, je = j;
        while (ie < an && IsDigit(a[ie]) == da)
            ++ie;
        while (je < bn && IsDigit(b[je]) == db)
            ++je;
        if (da) {
            size_t iz = i, jz = j;
            while (iz < ie && a[iz] == '0')
                ++iz;
            while (jz < je && b[jz] == '0')
                ++jz;
            if (ie - iz != je - jz)
                return ie - iz < je - jz;
            for (size_t k = 0; iz + k < ie; ++k)
                if (a[iz + k] != b[jz + k])
                    return static_cast<signed char>(a[iz + k]) < static_cast<signed char>(b[jz + k]);
            if (iz - i != jz - j)
                return iz - i < jz - j;
        } else {
            for (size_t k = 0; i + k < ie && j + k < je; ++k)
                if (a[i + k] != b[j + k])
                    return static_cast<signed char>(a[i + k]) < static_cast<signed char>(b[j + k]);
            if (ie - i != je - j)
                return ie - i < je - j;
        }
        i = ie;
        j = je;
    }
    return i >= an && j < bn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes cut the rest into three names.
    const size_t rest = size - 2;
    const size_t first = rest == 0 ? 0 : data[0] % (rest + 1);
    const size_t second = rest - first == 0 ? 0 : data[1] % (rest - first + 1);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    // Names as the file system gives them hold no NUL; the comparison takes lengths anyway.
    const String names[3] = {
        String(bytes, static_cast<unsigned>(first)),
        String(bytes + first, static_cast<unsigned>(second)),
        String(bytes + first + second, static_cast<unsigned>(rest - first - second)),
    };
    for (const String& a : names)
        for (const String& b : names)
            FUZZ_CHECK(FileExplorer::NaturalLess(a, b) == ReferenceLess(a, b));
    const void* items[3] = {&names[0], &names[1], &names[2]};
    CheckStrictOrder(
        [](const void* a, const void* b) {
            return FileExplorer::NaturalLess(*static_cast<const String*>(a), *static_cast<const String*>(b));
        },
        items,
        [](const void* a, const void* b) {
            const String& x = *static_cast<const String*>(a);
            const String& y = *static_cast<const String*>(b);
            return x.Length() == y.Length() && std::memcmp(x.CStr(), y.CStr(), x.Length()) == 0;
        });

    const Entry entries[3] = {{"/f/" + names[0], names[0]}, {"/f/" + names[1], names[1]}, {"/f/" + names[2], names[2]}};
    const void* files[3] = {&entries[0], &entries[1], &entries[2]};
    CheckStrictOrder(
        [](const void* a, const void* b) {
            return FileExplorer::FileNameLess(*static_cast<const Entry*>(a), *static_cast<const Entry*>(b));
        },
        files,
        [](const void* a, const void* b) {
            return FileExplorer::FileNameKey(*static_cast<const Entry*>(a)) ==
                   FileExplorer::FileNameKey(*static_cast<const Entry*>(b));
        });
    return 0;
}
