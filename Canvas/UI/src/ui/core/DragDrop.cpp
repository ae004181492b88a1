/*
 * Moves data between a drag's source and the window under the pointer through reference-counted
 * objects. A source fills a DataObject with memory blocks and calls DoDragDrop, which runs its own
 * message loop, looks up targets in the table kept by RegisterDragDrop and calls enter, over,
 * leave and drop on them. HostWindowDropTarget wraps the data in a DataObjectDragInfo, offers it
 * to the frame first and then falls back to the host's file callbacks. Drags from other programs
 * reach the same targets through ExternalDropAdapter, which builds the DataObject itself. A target
 * must see an enter before its over, leave or drop, because the enter creates the drag info that
 * the others need.
 */
#include "ui/core/DragDrop.h"

#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/threads/CriticalSection.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/UICodeToken.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace UI::Native {

using namespace Ole;

namespace {

// Bytes before the payload in a bytes block: MakeBytesMemory writes them and BytesLength checks
// for them.
constexpr size_t kBytesHeader = 8;
// Size of the file list's header and also the offset stored in its first word, since the paths
// follow it directly. The word at byte 16 tells whether the paths are wide.
constexpr uint32_t kFileListHeader = 20;
// This limit and the next bound what ReadFileList builds from a block that another program may
// have filled.
constexpr uint32_t kMaximumFiles = 100000;
constexpr size_t kMaximumPathUnits = 4096;

std::u16string Wide(const String& text)
{
    // The array must stay alive while the string is copied from it. The copy ends at the first
    // NUL.
    const std::shared_ptr<char16_t[]> wide = text.ToWide(String::Utf8);
    return std::u16string(wide.get());
}

uint32_t ReadWord(const uint8_t* bytes)
{
    // Put together byte by byte, lowest first, so neither the alignment of the block nor the
    // machine's byte order matters: 14 00 00 00 in hex reads as 20.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteWord(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

HGLOBAL Allocate(size_t size)
{
    // The zero fill is relied on: the text and file list builders write only the characters and
    // leave the terminating NULs to it.
    auto memory = std::make_shared<GlobalMemory>();
    memory->flags = kGlobalFlags;
    memory->bytes.assign(size, 0);
    return memory;
}

void WriteUnits(uint8_t* out, const std::u16string& text)
{
    for (const char16_t unit : text) {
        *out++ = static_cast<uint8_t>(unit);
        *out++ = static_cast<uint8_t>(unit >> 8);
    }
}

// A drag from another program, as a data object for the window's drop target. The target runs
// under its host window's lock, as its window procedure would.
class ExternalDropAdapter final : public Platform::Window::ExternalDropTarget {
public:
    // Takes no reference on the target. The registration that owns this adapter holds one, so the
    // adapter must be destroyed before that reference is dropped.
    explicit ExternalDropAdapter(IDropTarget* target) : target_(target) {}
    ~ExternalDropAdapter() override { Forget(); }

    uint32_t ExternalDragEnter(const Platform::Window::ExternalDrag& drag, Platform::Window::Point screen) override
    {
        // An enter may follow another with no leave between them; the earlier data object is let
        // go first.
        Forget();
        data_ = new DataObject;
        if (drag.hasPaths) {
            std::vector<String> paths;
            for (const std::string& path : drag.paths)
                paths.emplace_back(path.c_str());
            data_->Add("FilePaths", MakeFileListMemory(paths));
        }
        if (drag.hasText)
            data_->Add("String", MakeTextMemory(drag.text.c_str()));
        // Only copying is offered to the target, and the answer is masked to the copy bit, so a
        // target answering move (2) gives 2 & 1 = 0, a refusal.
        uint32_t effect = DROPEFFECT_COPY;
        Guarded([&] { target_->DragEnter(data_, MK_LBUTTON, {screen.x, screen.y}, &effect); });
        return effect & DROPEFFECT_COPY;
    }
    uint32_t ExternalDragOver(Platform::Window::Point screen) override
    {
        uint32_t effect = DROPEFFECT_COPY;
        // Without an enter there is no data object and the target has no drag to continue, so it
        // is not called.
        if (data_ == nullptr)
            return DROPEFFECT_NONE;
        Guarded([&] { target_->DragOver(MK_LBUTTON, {screen.x, screen.y}, &effect); });
        return effect & DROPEFFECT_COPY;
    }
    void ExternalDragLeave() override
    {
        if (data_ != nullptr)
            Guarded([&] { target_->DragLeave(); });
        Forget();
    }
    uint32_t ExternalDrop(Platform::Window::Point screen) override
    {
        uint32_t effect = DROPEFFECT_COPY;
        if (data_ == nullptr)
            return DROPEFFECT_NONE;
        // Stays a failure unless the target's Drop replaces it, and any result but S_OK is
        // reported as no effect.
        HRESULT result = E_FAIL;
        // The key state is 0 because the button is already up at a drop.
        Guarded([&] { result = target_->Drop(data_, 0, {screen.x, screen.y}, &effect); });
        Forget();
        return result == S_OK ? effect & DROPEFFECT_COPY : DROPEFFECT_NONE;
    }

private:
    void Forget()
    {
        if (data_ != nullptr)
            data_->Release();
        data_ = nullptr;
    }
    template <class Function> void Guarded(const Function& function)
    {
        // Only a HostWindowDropTarget that still has its host leads to a code token; other targets
        // and detached ones run with a null token. The local shared pointer keeps the token alive
        // through the call even if the target's code destroys the host. Locals are destroyed in
        // reverse order, so the code scope ends before the lock is released, and the token goes
        // last.
        auto* hostTarget = dynamic_cast<HostWindowDropTarget*>(target_);
        HostWindow* host = hostTarget != nullptr ? hostTarget->GetHost() : nullptr;
        const std::shared_ptr<CanvasUICodeToken> token = host != nullptr ? host->GetCodeToken() : nullptr;
        const Atomic::ScopedLock lock(token ? token->GetLock() : nullptr);
        const UICodeScope scope(token);
        function();
    }

    IDropTarget* target_;
    DataObject* data_ = nullptr;
};

// Holds one counted reference on the target, taken by RegisterDragDrop and dropped by
// RevokeDragDrop, next to the adapter that uses the same target uncounted.
struct Registration {
    IDropTarget* target;
    std::unique_ptr<ExternalDropAdapter> external;
};

// Native windows and their drop targets.
std::unordered_map<uint64_t, Registration>& Targets()
{
    static std::unordered_map<uint64_t, Registration> targets;
    return targets;
}

} // namespace

void Ole::ReleaseStgMedium(STGMEDIUM& medium)
{
    // The block is shared, so this frees it only when no one else holds it. The two object
    // pointers are counted by hand and need explicit releases. Resetting the whole struct at the
    // end makes a second call do nothing.
    medium.hGlobal.reset();
    if (medium.object != nullptr)
        medium.object->Release();
    if (medium.pUnkForRelease != nullptr)
        medium.pUnkForRelease->Release();
    medium = STGMEDIUM {};
}

uint16_t ClipboardFormatFromName(const String& name)
{
    // These two names map to fixed numbers and never reach the registration below, so other
    // programs' text and file lists match them.
    static const std::pair<const char*, uint16_t> kStandard[] = {{"String", CF_UNICODETEXT}, {"FilePaths", CF_HDROP}};
    for (const auto& [standard, format] : kStandard) {
        if (name == standard)
            return format;
    }
    return static_cast<uint16_t>(Util::Clipboard::RegisterFormat(
        String::ConcatToCString("com.tolvane.datatypes.", name), Util::Clipboard::FourCharTag("KvDD")));
}

FORMATETC FormatEtcFromName(const String& name)
{
    // The other fields keep their defaults: content aspect and global memory. DataObject::Match
    // compares both, so data stored under a name is found by a format built from the same name.
    FORMATETC format;
    format.cfFormat = ClipboardFormatFromName(name);
    return format;
}

HGLOBAL MakeTextMemory(const String& text)
{
    const std::u16string wide = Wide(text);
    // Two bytes for each unit and two for the NUL, which is already zero: "Hi" takes 6 bytes, 48
    // 00 69 00 00 00 in hex.
    HGLOBAL memory = Allocate(2 * wide.size() + 2);
    WriteUnits(memory->bytes.data(), wide);
    return memory;
}

HGLOBAL MakeBytesMemory(const std::vector<uint8_t>& bytes)
{
    HGLOBAL memory = Allocate(bytes.size() + kBytesHeader);
    // The 64-bit length as the 32-bit length and a zero word.
    WriteWord(memory->bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), memory->bytes.begin() + kBytesHeader);
    return memory;
}

HGLOBAL MakeFileListMemory(const std::vector<String>& paths)
{
    std::vector<std::u16string> wide;
    // Starts at 1 for the empty string that ends the list. Each path then adds its units and a
    // NUL: "a" and "bc" give 1 + 2 + 3 = 6 units, so the block is 20 + 12 = 32 bytes.
    size_t units = 1;
    for (const String& path : paths) {
        wide.push_back(Wide(path));
        units += wide.back().size() + 1;
    }
    HGLOBAL memory = Allocate(kFileListHeader + 2 * units);
    uint8_t* header = memory->bytes.data();
    WriteWord(header, kFileListHeader);
    WriteWord(header + 16, 1); // wide characters
    uint8_t* out = header + kFileListHeader;
    for (const std::u16string& path : wide) {
        WriteUnits(out, path);
        // Steps over the path's NUL, which stays as the zero it was allocated with.
        out += 2 * (path.size() + 1);
    }
    return memory;
}

std::vector<String> ReadFileList(const GlobalMemory& memory)
{
    const std::vector<uint8_t>& bytes = memory.bytes;
    // The size test comes first because the flag is read from bytes 16 to 19. Lists of narrow
    // characters are not read.
    if (bytes.size() < kFileListHeader || ReadWord(bytes.data() + 16) == 0)
        return {};
    const uint32_t offset = ReadWord(bytes.data());
    // An offset inside the header would read header fields as path text, and one beyond the block
    // would read past its end. An offset equal to the size passes and gives an empty list.
    if (offset < kFileListHeader || offset > bytes.size())
        return {};
    std::vector<String> paths;
    std::u16string path;
    // Needs both bytes of a unit, so an odd last byte is ignored. A path is added only when its
    // NUL is reached; characters that run to the end of the block without one are not returned.
    for (size_t at = offset; at + 1 < bytes.size(); at += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
        if (unit != 0) {
            // A path of exactly 4096 units is accepted; one more discards the whole list, not just
            // this path.
            if (path.size() == kMaximumPathUnits)
                return {};
            path.push_back(unit);
            continue;
        }
        // A NUL with no characters before it is the list's end mark, so whatever follows it is not
        // read.
        if (path.empty())
            break;
        if (paths.size() == kMaximumFiles)
            return {};
        paths.push_back(String::FromWide(path.c_str(), String::Utf8));
        path.clear();
    }
    return paths;
}

// DragSource.

DragSource::TextProvider DragSource::GetTextProvider(const String& name) const
{
    const auto it = text_.find(name);
    // An unknown name gives an empty function, which tests false; RunDrag uses that to go on to
    // the binary provider.
    return it == text_.end() ? TextProvider() : it->second;
}

DragSource::BinaryProvider DragSource::GetBinaryProvider(const String& name) const
{
    const auto it = binary_.find(name);
    return it == binary_.end() ? BinaryProvider() : it->second;
}

std::set<String> DragSource::GetFormatNames() const
{
    // A name with both a text and a binary provider appears once, as a set keeps no duplicates.
    std::set<String> names;
    for (const auto& entry : text_)
        names.insert(entry.first);
    for (const auto& entry : binary_)
        names.insert(entry.first);
    return names;
}

// DataObject.

DataObject::~DataObject()
{
    for (auto& entry : entries_)
        ReleaseStgMedium(entry.second);
}

const std::pair<FORMATETC, STGMEDIUM>* DataObject::Match(const FORMATETC& format) const
{
    for (const auto& entry : entries_) {
        // The tymed fields are bit masks, so sharing one bit is enough, while format and aspect
        // must be equal. The first matching entry wins. The pointer returned is into entries_ and
        // lasts only until SetData next changes that vector.
        if ((entry.first.tymed & format.tymed) != 0 && entry.first.cfFormat == format.cfFormat &&
            entry.first.dwAspect == format.dwAspect)
            return &entry;
    }
    return nullptr;
}

HRESULT DataObject::GetData(const FORMATETC& format, STGMEDIUM& medium)
{
    // The caller gets a medium of its own and must pass it to ReleaseStgMedium. It is built in a
    // local copy and moved out at the end, so a failure leaves the caller's medium as it was.
    const auto* entry = Match(format);
    if (entry == nullptr)
        return DV_E_FORMATETC;
    const STGMEDIUM& stored = entry->second;
    STGMEDIUM copy;
    copy.tymed = stored.tymed;
    copy.pUnkForRelease = stored.pUnkForRelease;
    switch (stored.tymed) {
    case TYMED_HGLOBAL:
        if (!stored.hGlobal)
            return DV_E_FORMATETC;
        // A fixed block of the same size.
        copy.hGlobal = std::make_shared<GlobalMemory>(GlobalMemory {0, stored.hGlobal->bytes});
        break;
    case TYMED_ISTREAM:
    case TYMED_ISTORAGE:
        // Objects are shared rather than copied, so the new medium needs a reference of its own
        // for the caller to release later.
        copy.object = stored.object;
        if (copy.object != nullptr)
            copy.object->AddRef();
        break;
    default:
        return DV_E_FORMATETC;
    }
    if (copy.pUnkForRelease != nullptr)
        copy.pUnkForRelease->AddRef();
    medium = std::move(copy);
    return S_OK;
}

HRESULT DataObject::QueryGetData(const FORMATETC& format)
{
    return Match(format) != nullptr ? S_OK : DV_E_FORMATETC;
}

HRESULT DataObject::GetCanonicalFormatEtc(const FORMATETC&, FORMATETC& out)
{
    out.ptd.reset();
    return E_NOTIMPL;
}

HRESULT DataObject::SetData(const FORMATETC& format, STGMEDIUM& medium, bool release)
{
    // Only a transfer of ownership is supported. After S_OK the medium's references belong to this
    // object although the caller's struct is not cleared, so the caller must not release it. After
    // E_NOTIMPL the caller still owns it.
    if (!release)
        return E_NOTIMPL;
    STGMEDIUM taken = medium;
    // A medium released through ourselves would keep us alive for ever.
    if (taken.pUnkForRelease != nullptr) {
        IUnknown* self = static_cast<IUnknown*>(this);
        if (taken.pUnkForRelease == self) {
            // The reference the medium carried is given up here, and the pointer is cleared so
            // that the destructor does not release it again.
            taken.pUnkForRelease->Release();
            taken.pUnkForRelease = nullptr;
        }
    }
    // An entry with the same format, aspect and a common tymed bit is replaced, its old medium
    // being released first. The stored mask is narrowed to what the medium really is: set with a
    // mask of 5 (1 | 4) and a stream, the entry keeps 4, and a later request for global memory (1)
    // does not match it.
    for (auto& entry : entries_) {
        if (entry.first.cfFormat == format.cfFormat && entry.first.dwAspect == format.dwAspect &&
            (entry.first.tymed & format.tymed) != 0) {
            ReleaseStgMedium(entry.second);
            entry.second = taken;
            entry.first.tymed = taken.tymed;
            return S_OK;
        }
    }
    FORMATETC stored = format;
    stored.tymed = taken.tymed;
    entries_.emplace_back(stored, taken);
    return S_OK;
}

HRESULT DataObject::EnumFormatEtc(uint32_t direction, IEnumFORMATETC** enumerator)
{
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    if (enumerator == nullptr)
        return E_INVALIDARG;
    // The enumerator gets a snapshot, so later SetData calls do not change what it lists.
    std::vector<FORMATETC> formats;
    for (const auto& entry : entries_)
        formats.push_back(entry.first);
    *enumerator = new UI::Native::EnumFormatEtc(std::move(formats));
    return S_OK;
}

void DataObject::Add(const String& name, HGLOBAL memory)
{
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = std::move(memory);
    // Hands the medium over, so nothing is released here. Adding the same name again replaces the
    // earlier block.
    SetData(FormatEtcFromName(name), medium, true);
}

// EnumFormatEtc.

HRESULT EnumFormatEtc::Next(uint32_t count, FORMATETC* formats, uint32_t* fetched)
{
    // Fills as many as remain and reports S_FALSE when that is fewer than asked: with 3 formats
    // and the position at 2, asking for 2 gives 1 and S_FALSE. The fetched count may be null.
    uint32_t done = 0;
    while (done < count && position_ < formats_.size()) {
        FORMATETC copy = formats_[position_++];
        // The caller's own copy of the target device.
        if (copy.ptd)
            copy.ptd = std::make_shared<const std::vector<uint8_t>>(*copy.ptd);
        formats[done++] = std::move(copy);
    }
    if (fetched != nullptr)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT EnumFormatEtc::Skip(uint32_t count)
{
    // Going past the end stops at the end: with 3 formats and the position at 2, skipping 1 gives
    // S_OK, while skipping 2 gives S_FALSE, both leaving the position at 3.
    position_ += count;
    if (position_ > formats_.size()) {
        position_ = formats_.size();
        return S_FALSE;
    }
    return S_OK;
}

HRESULT EnumFormatEtc::Clone(IEnumFORMATETC** clone)
{
    if (clone == nullptr)
        return E_INVALIDARG;
    *clone = new EnumFormatEtc(formats_, position_);
    return S_OK;
}

// DataObjectDragInfo.

DataObjectDragInfo::DataObjectDragInfo(IDataObject* data, uint32_t effects, std::set<String> formats)
    : data_(data), effects_(effects), formats_(std::move(formats))
{
    // Balanced by the destructor's release. This keeps the data alive while a drop target holds
    // the info between calls.
    data_->AddRef();
}

DataObjectDragInfo::~DataObjectDragInfo()
{
    data_->Release();
}

uint32_t DataObjectDragInfo::GetAllowedEffects() const
{
    return effects_ & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

// All the typed getters go through here. The medium is released as soon as the reader returns, so
// a reader must copy out what it wants to keep. Media other than global memory count as
// unreadable.
bool DataObjectDragInfo::Read(const String& name, const std::function<bool(const std::vector<uint8_t>&)>& reader) const
{
    const FORMATETC format = FormatEtcFromName(name);
    if (data_->QueryGetData(format) != S_OK)
        return false;
    STGMEDIUM medium;
    if (data_->GetData(format, medium) != S_OK)
        return false;
    const bool read = medium.tymed == TYMED_HGLOBAL && medium.hGlobal && reader(medium.hGlobal->bytes);
    ReleaseStgMedium(medium);
    return read;
}

bool DataObjectDragInfo::BytesLength(const std::vector<uint8_t>& block, uint64_t& length)
{
    if (block.size() < kBytesHeader)
        return false;
    length = ReadWord(block.data()) | static_cast<uint64_t>(ReadWord(block.data() + 4)) << 32;
    // The size test above keeps this subtraction from wrapping. The block may be longer than the
    // length says: 12 bytes with a stored length of 3 pass, since 3 <= 4, and the extra byte is
    // ignored.
    return length <= block.size() - kBytesHeader;
}

bool DataObjectDragInfo::GetText(const String& name, String& text) const
{
    return Read(name, [&](const std::vector<uint8_t>& block) {
        // Whole units only; an odd last byte is not part of the text.
        std::u16string wide(block.size() / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<char16_t>(block[2 * i] | block[2 * i + 1] << 8);
        // Forces an end inside the block. For a block made by MakeTextMemory this overwrites the
        // NUL already there; a block sent without one loses its last unit. An empty block gives an
        // empty text.
        if (!wide.empty())
            wide.back() = u'\0';
        text = String::FromWide(wide.c_str(), String::Utf8);
        return true;
    });
}

bool DataObjectDragInfo::GetData(const String& name, void* buffer, size_t size) const
{
    return Read(name, [&](const std::vector<uint8_t>& block) {
        uint64_t length = 0;
        if (!BytesLength(block, length) || length != size)
            return false;
        // With a size of 0 the buffer is not touched and may be null.
        if (size != 0)
            std::memcpy(buffer, block.data() + kBytesHeader, size);
        return true;
    });
}

bool DataObjectDragInfo::GetBytes(const String& name, std::vector<uint8_t>& bytes) const
{
    return Read(name, [&](const std::vector<uint8_t>& block) {
        uint64_t length = 0;
        if (!BytesLength(block, length))
            return false;
        const auto first = block.begin() + static_cast<std::ptrdiff_t>(kBytesHeader);
        bytes.assign(first, first + static_cast<std::ptrdiff_t>(length));
        return true;
    });
}

size_t DataObjectDragInfo::GetDataSize(const String& name) const
{
    uint64_t length = 0;
    const bool read = Read(name, [&](const std::vector<uint8_t>& block) { return BytesLength(block, length); });
    // The length can have been set even when the check against the block failed, so it counts only
    // if the read succeeded. A result of 0 therefore means either empty or unreadable data.
    return read ? static_cast<size_t>(length) : 0;
}

// HostWindowDropTarget.

void HostWindowDropTarget::RegisterFormat(const String& name)
{
    // The two collections are filled and cleared together: formats_ answers quickly whether a drag
    // offers anything accepted, names_ tells which names the drag info lists.
    formats_.push_back(FormatEtcFromName(name));
    names_.insert(name);
}

void HostWindowDropTarget::ClearFormats()
{
    formats_.clear();
    names_.clear();
}

void HostWindowDropTarget::Detach()
{
    // Drops the reference on the dragged data as well. The target itself may live on in the hands
    // of a running drag, which is why its methods check for a null host.
    info_.reset();
    host_ = nullptr;
}

Point HostWindowDropTarget::ToClient(const Point& screen) const
{
    // The frame may sit below a band the host window draws (the menu bar), as the mouse path knows.
    Point origin = host_->GetClientScreenOrigin();
    if (const Frame* frame = host_->GetFrame()) {
        origin.x += frame->GetDeviceOffset().x;
        origin.y += frame->GetDeviceOffset().y;
    }
    return {screen.x - origin.x, screen.y - origin.y};
}

HRESULT HostWindowDropTarget::DragEnter(IDataObject* data, uint32_t, const Point& point, uint32_t* effect)
{
    if (data == nullptr || effect == nullptr)
        return E_POINTER;
    // From here on a non-null info_ means that a drag offering at least one accepted format is
    // over the window. The later calls test it instead of asking the data again.
    info_.reset();
    if (host_ == nullptr) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const bool offered = std::any_of(formats_.begin(), formats_.end(),
                                     [&](const FORMATETC& format) { return data->QueryGetData(format) == S_OK; });
    if (offered) {
        std::set<String> names;
        for (const String& name : names_) {
            if (data->QueryGetData(FormatEtcFromName(name)) == S_OK)
                names.insert(name);
        }
        // On entry the effect holds what the source allows, and it is overwritten with the answer
        // only afterwards. The info is kept even if the frame refuses now, so that a later
        // DragOver can still be accepted elsewhere in the window.
        info_ = std::make_unique<DataObjectDragInfo>(data, *effect, std::move(names));
        Frame* frame = host_->GetFrame();
        uint32_t answer = 0;
        if (frame != nullptr && frame->DispatchDragEnter(ToClient(point), *info_, answer)) {
            *effect = answer;
            return S_OK;
        }
    }
    // The names come from the registered ones, so a host that accepts file drops gets them only if
    // "FilePaths" was registered too.
    if (info_ && host_->AcceptsFileDrops() && info_->GetFormats().count("FilePaths") != 0)
        *effect = DROPEFFECT_COPY;
    else
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT HostWindowDropTarget::DragOver(uint32_t, const Point& point, uint32_t* effect)
{
    if (effect == nullptr)
        return E_POINTER;
    if (info_ && host_ != nullptr) {
        // The allowed effects arrive anew with each call and may differ from those given at the
        // enter.
        info_->SetEffects(*effect);
        const Point client = ToClient(point);
        Frame* frame = host_->GetFrame();
        uint32_t answer = 0;
        if (frame != nullptr && frame->DispatchDragOver(client, *info_, answer)) {
            *effect = answer;
            return S_OK;
        }
        if (host_->AcceptsFileDrops() && info_->GetFormats().count("FilePaths") != 0) {
            *effect = DROPEFFECT_COPY;
            host_->fileDragOver(client);
            return S_OK;
        }
    }
    *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT HostWindowDropTarget::DragLeave()
{
    if (info_ && host_ != nullptr) {
        Frame* frame = host_->GetFrame();
        // The host's callback runs only when the frame did not handle the leave.
        if (frame == nullptr || !frame->DispatchDragLeave())
            host_->fileDragLeft();
    }
    info_.reset();
    return S_OK;
}

HRESULT HostWindowDropTarget::Drop(IDataObject* data, uint32_t, const Point& point, uint32_t* effect)
{
    if (data == nullptr || effect == nullptr)
        return E_POINTER;
    if (!info_ || host_ == nullptr) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    info_->SetEffects(*effect);
    Frame* frame = host_->GetFrame();
    const bool taken = frame != nullptr && frame->DispatchDrop(ToClient(point), *info_);
    // The effect is left as the caller passed it, so after a drop the frame took, the caller reads
    // back its own allowed effects.
    if (taken || !host_->AcceptsFileDrops()) {
        info_.reset();
        return S_OK;
    }
    // The drag is over before the host is called, so HasDrag is already false inside filesDropped.
    // The paths are therefore read from the data argument.
    info_.reset();
    FORMATETC format;
    format.cfFormat = CF_HDROP;
    STGMEDIUM medium;
    if (data->GetData(format, medium) != S_OK)
        return E_FAIL;
    std::vector<String> paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
        paths = ReadFileList(*medium.hGlobal);
    ReleaseStgMedium(medium);
    if (paths.empty())
        return E_FAIL;
    host_->filesDropped(paths, ToClient(point));
    return S_OK;
}

// HostWindowDropSource.

HRESULT HostWindowDropSource::QueryContinueDrag(bool escapePressed, uint32_t keyState)
{
    // Escape is tested first, so it cancels even when the button is already up.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if ((keyState & MK_LBUTTON) == 0)
        return DRAGDROP_S_DROP;
    return S_OK;
}

uint32_t HostWindowDropSource::RunDrag(const DragSource& source)
{
    // Born with one reference, released after the drag; anyone who keeps the data longer must have
    // added their own. The providers run before the drag starts, so their work is done even if it
    // is then cancelled.
    auto* data = new DataObject;
    for (const String& name : source.GetFormatNames()) {
        if (const auto text = source.GetTextProvider(name)) {
            data->Add(name, MakeTextMemory(text()));
        } else if (const auto binary = source.GetBinaryProvider(name)) {
            std::vector<uint8_t> bytes;
            binary(bytes);
            data->Add(name, MakeBytesMemory(bytes));
        }
    }
    // No drag image: the pointer alone shows the drag.
    const uint32_t effect = DoDragDrop(data, this, DROPEFFECT_COPY, host_ != nullptr ? host_->GetNativeWindow() : 0);
    data->Release();
    return effect;
}

uint32_t HostWindowDropSource::RunFileDrag(const String& path)
{
    auto* data = new DataObject;
    data->Add("FilePaths",
              MakeFileListMemory({Util::Path::GetLongPath(Util::Path::ToNative(Util::Path::Normalize(path)))}));
    const uint32_t effect = DoDragDrop(data, this, DROPEFFECT_COPY, host_ != nullptr ? host_->GetNativeWindow() : 0);
    data->Release();
    return effect;
}

// The modal drag.

void RegisterDragDrop(uint64_t window, IDropTarget* target)
{
    // A second registration for a window is ignored, so the first target stays until it is
    // revoked.
    if (window == 0 || target == nullptr || Targets().count(window) != 0)
        return;
    target->AddRef();
    Registration& registration = Targets()[window];
    registration.target = target;
    registration.external = std::make_unique<ExternalDropAdapter>(target);
    Platform::Window::WindowSystem::Current().SetExternalDropTarget(window, registration.external.get());
}

void RevokeDragDrop(uint64_t window)
{
    const auto it = Targets().find(window);
    if (it == Targets().end())
        return;
    // The order matters: the window system must let go of the adapter before it is erased, and the
    // target is released last because the adapter points to it without a reference.
    Platform::Window::WindowSystem::Current().SetExternalDropTarget(window, nullptr);
    IDropTarget* target = it->second.target;
    Targets().erase(it);
    target->Release();
}

// The target is returned without a reference; a caller that keeps it must add one.
IDropTarget* FindDropTarget(uint64_t window)
{
    auto& system = Platform::Window::WindowSystem::Current();
    // A child window without a target of its own drops on its parent's.
    for (; window != 0; window = system.GetParent(window)) {
        const auto it = Targets().find(window);
        if (it != Targets().end())
            return it->second.target;
    }
    return nullptr;
}

uint32_t DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowedEffects, uint64_t captureWindow)
{
    namespace W = Platform::Window;
    W::WindowSystem& system = W::WindowSystem::Current();
    if (data == nullptr || source == nullptr)
        return DROPEFFECT_NONE;
    const bool captured = captureWindow != 0 && system.SetCapture(captureWindow);
    IDropTarget* target = nullptr;
    uint32_t result = DROPEFFECT_NONE;
    // What the target last answered: released over a refusal, the drag only leaves.
    uint32_t lastEffect = DROPEFFECT_NONE;
    // Ends the drag for the current target, if there is one, and gives back the reference taken
    // when it was entered.
    const auto leave = [&] {
        if (target != nullptr) {
            target->DragLeave();
            target->Release();
            target = nullptr;
        }
    };
    for (;;) {
        W::Message message;
        if (!system.Peek(message, true)) {
            if (!system.Wait()) {
                // Nothing can ever come: as if Escape was pressed.
                leave();
                break;
            }
            continue;
        }
        if (message.message == W::WM_QUIT) {
            leave();
            // This loop has taken the quit message out of the queue, so it is posted again for the
            // loop that runs outside the drag.
            system.PostQuit(static_cast<int>(message.wParam));
            break;
        }
        const bool mouse = message.message == W::WM_MOUSEMOVE || message.message == W::WM_LBUTTONUP ||
                           message.message == W::WM_LBUTTONDOWN;
        const bool key = message.message == W::WM_KEYDOWN || message.message == W::WM_KEYUP ||
                         message.message == W::WM_SYSKEYDOWN || message.message == W::WM_SYSKEYUP ||
                         message.message == W::WM_CHAR;
        if (!mouse && !key && message.message != W::WM_RBUTTONDOWN && message.message != W::WM_RBUTTONUP &&
            message.message != W::WM_MOUSEWHEEL) {
            // Everything but input still reaches its window, so the windows keep working during
            // the drag. Input is consumed here and not dispatched.
            system.Dispatch(message);
            continue;
        }
        const bool escape = message.message == W::WM_KEYDOWN && message.wParam == W::VK_ESCAPE;
        uint32_t keyState = 0;
        // A mouse message carries the button's state at the time it was sent; the message for the
        // left button's release has the bit clear, which makes the source answer with a drop. For
        // other input the key state is asked, where the high bit means down.
        if (mouse)
            keyState = (message.wParam & W::MK_LBUTTON) != 0 ? MK_LBUTTON : 0;
        else if ((system.GetKeyState(W::VK_LBUTTON) & 0x8000) != 0)
            keyState = MK_LBUTTON;
        Point screen {};
        if (mouse) {
            const W::Rect client = system.GetClientRect(message.window);
            // Mouse positions are relative to the client area of the message's window, so its
            // corner is added to get the screen point.
            screen = {client.left + W::PointX(message.lParam), client.top + W::PointY(message.lParam)};
        } else {
            const W::Point cursor = system.GetCursorPosition();
            screen = {cursor.x, cursor.y};
        }
        const HRESULT decision = source->QueryContinueDrag(escape, keyState);
        if (decision == DRAGDROP_S_CANCEL) {
            leave();
            break;
        }
        if (decision == DRAGDROP_S_DROP) {
            if (lastEffect == DROPEFFECT_NONE) {
                leave();
            } else if (target != nullptr) {
                uint32_t effect = allowedEffects;
                // Drop takes the place of a leave, so only the reference is given back afterwards.
                // A target that fails leaves the result at none.
                if (target->Drop(data, keyState, screen, &effect) == S_OK)
                    result = effect & allowedEffects;
                target->Release();
                target = nullptr;
            }
            break;
        }
        // Keys and buttons only put the question to the source; targets are told of movement
        // alone.
        if (message.message != W::WM_MOUSEMOVE)
            continue;
        IDropTarget* under = FindDropTarget(system.WindowFromPoint({screen.x, screen.y}));
        uint32_t effect = allowedEffects;
        if (under != target) {
            // The old target is left before the new one is entered, and a new target gets an enter
            // instead of an over for this move.
            leave();
            if (under != nullptr) {
                target = under;
                target->AddRef();
                target->DragEnter(data, keyState, screen, &effect);
            } else {
                effect = DROPEFFECT_NONE;
            }
        } else if (target != nullptr) {
            target->DragOver(keyState, screen, &effect);
        } else {
            effect = DROPEFFECT_NONE;
        }
        // An answer outside the allowed effects counts as a refusal: with copy (1) allowed and
        // move (2) answered, 2 & 1 = 0, and releasing the button there only leaves.
        lastEffect = effect & allowedEffects;
        source->GiveFeedback(lastEffect);
    }
    // A target's code may have moved the capture to another window meanwhile; that one is left
    // alone.
    if (captured && system.GetCapture() == captureWindow)
        system.ReleaseCapture();
    return result;
}

} // namespace UI::Native
