// Dropped data from other programs: a uri-list gives absolute paths within the bounds, and the
// readers of dragged data read nothing outside the block whatever its bytes.
#include "platform/window/UriList.h"
#include "ui/core/DragDrop.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <string_view>

using namespace UI::Native;

// Splits inputs by the parity of the first byte: an even one sends the rest through the uri-list
// parser, an odd one puts it in a memory block that a data object offers under three names. That
// block is read through DataObjectDragInfo, whose answers must agree with each other, and then
// directly by ReadFileList.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const auto paths = Platform::Window::ParseUriList(text);
        FUZZ_CHECK(paths.size() <= Platform::Window::kMaximumDroppedPaths);
        for (const std::string& path : paths) {
            FUZZ_CHECK(!path.empty() && path[0] == '/');
            FUZZ_CHECK(path.size() <= Platform::Window::kMaximumDroppedPathBytes);
            FUZZ_CHECK(path.find('\0') == std::string::npos);
        }
        return 0;
    }
    auto memory = std::make_shared<Ole::GlobalMemory>();
    memory->bytes.assign(data + 1, data + size);
    auto* object = new DataObject;
    object->Add("Blob", memory);
    object->Add("String", memory);
    object->Add("FilePaths", memory);
    {
        DataObjectDragInfo info(object, data[0], {"Blob", "String"});
        // The raw byte went in as the allowed effects, so 0xFF must come back as no more than 7.
        FUZZ_CHECK((info.GetAllowedEffects() & ~7u) == 0);
        String read;
        FUZZ_CHECK(info.GetText("String", read));
        FUZZ_CHECK(read.Length() <= 3 * memory->bytes.size());
        std::vector<uint8_t> bytes;
        const size_t length = info.GetDataSize("Blob");
        if (info.GetBytes("Blob", bytes)) {
            // Eight bytes of the block never count as data: a block of 20 gives at most 12.
            FUZZ_CHECK(bytes.size() == length && length + 8 <= memory->bytes.size());
            std::vector<uint8_t> copy(length);
            FUZZ_CHECK(info.GetData("Blob", copy.data(), length) && copy == bytes);
        } else {
            FUZZ_CHECK(length == 0);
        }
        const auto paths = ReadFileList(*memory);
        FUZZ_CHECK(paths.size() <= 100000);
    }
    // Comes after the inner block, so info is gone before its object is released.
    object->Release();
    return 0;
}
