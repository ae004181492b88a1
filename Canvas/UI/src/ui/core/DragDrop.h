#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Geometry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Drag and drop between windows of this process, and drops of files and text from other
// programs (the window system delivers those as a data object of its own). The objects keep
// the reference-counted calls and result codes the widgets' drag code was written against.
// UI thread only.
namespace UI {

class DIBits;

namespace Native {

class HostWindow;

using HRESULT = int32_t;

namespace Ole {
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

inline constexpr uint32_t DROPEFFECT_NONE = 0;
inline constexpr uint32_t DROPEFFECT_COPY = 1;
inline constexpr uint32_t DROPEFFECT_MOVE = 2;
inline constexpr uint32_t DROPEFFECT_LINK = 4;

inline constexpr uint32_t DVASPECT_CONTENT = 1;
inline constexpr uint32_t TYMED_HGLOBAL = 1;
inline constexpr uint32_t TYMED_ISTREAM = 4;
inline constexpr uint32_t TYMED_ISTORAGE = 8;
inline constexpr uint32_t DATADIR_GET = 1;

inline constexpr uint16_t CF_UNICODETEXT = 13;
inline constexpr uint16_t CF_HDROP = 15;

// GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE.
inline constexpr uint32_t kGlobalFlags = 0x2042;

// Key-state bits as a drop source is asked about them.
inline constexpr uint32_t MK_LBUTTON = 1;

enum class Interface { Unknown, DataObject, EnumFormatEtc, DropSource, DropTarget };

class IUnknown {
public:
    virtual HRESULT QueryInterface(Interface id, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A block of global memory: its bytes and the flags it was allocated with.
struct GlobalMemory {
    uint32_t flags = 0;
    std::vector<uint8_t> bytes;
};
using HGLOBAL = std::shared_ptr<GlobalMemory>;

// The target device, when there is one, is an opaque byte block copied with the format.
struct FORMATETC {
    uint16_t cfFormat = 0;
    std::shared_ptr<const std::vector<uint8_t>> ptd;
    uint32_t dwAspect = DVASPECT_CONTENT;
    int32_t lindex = -1;
    uint32_t tymed = TYMED_HGLOBAL;
};

struct STGMEDIUM {
    uint32_t tymed = 0;
    HGLOBAL hGlobal;            // TYMED_HGLOBAL
    IUnknown* object = nullptr; // TYMED_ISTREAM, TYMED_ISTORAGE
    IUnknown* pUnkForRelease = nullptr;
};

// Frees what the medium holds and drops its references; the medium is empty afterwards.
void ReleaseStgMedium(STGMEDIUM& medium);

class IEnumFORMATETC : public IUnknown {
public:
    virtual HRESULT Next(uint32_t count, FORMATETC* formats, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** clone) = 0;
};

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC& format, STGMEDIUM& medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC& format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& in, FORMATETC& out) = 0;
    virtual HRESULT SetData(const FORMATETC& format, STGMEDIUM& medium, bool release) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise() = 0;
    virtual HRESULT DUnadvise() = 0;
    virtual HRESULT EnumDAdvise() = 0;
};

class IDropSource : public IUnknown {
public:
    virtual HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t effect) = 0;
};

class IDropTarget : public IUnknown {
public:
    // Points are on the screen.
    virtual HRESULT DragEnter(IDataObject* data, uint32_t keyState, const Point& point, uint32_t* effect) = 0;
    virtual HRESULT DragOver(uint32_t keyState, const Point& point, uint32_t* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, uint32_t keyState, const Point& point, uint32_t* effect) = 0;
};

} // namespace Ole

// "String" and "FilePaths" are the standard text and file-list formats; any other name is the
// clipboard format registered under "com.tolvane.datatypes." and the name.
uint16_t ClipboardFormatFromName(const String& name);
Ole::FORMATETC FormatEtcFromName(const String& name);

// The memory layouts of the data: UTF-16 text with its NUL; a 64-bit length and the bytes;
// a file list of one path.
Ole::HGLOBAL MakeTextMemory(const String& text);
Ole::HGLOBAL MakeBytesMemory(const std::vector<uint8_t>& bytes);
Ole::HGLOBAL MakeFileListMemory(const std::vector<String>& paths);
// The paths of a file list; nothing when the block is not one, holds more than 100000 paths or
// one longer than 4096 units.
std::vector<String> ReadFileList(const Ole::GlobalMemory& memory);

// What a drag offers, platform-neutral: data providers by format name, a drag image and the
// cursor's place in it.
class DragSource {
public:
    using TextProvider = std::function<String()>;
    using BinaryProvider = std::function<void(std::vector<uint8_t>&)>;

    virtual ~DragSource() = default;

    void SetTextProvider(const String& name, TextProvider provider) { text_[name] = std::move(provider); }
    void SetBinaryProvider(const String& name, BinaryProvider provider) { binary_[name] = std::move(provider); }
    TextProvider GetTextProvider(const String& name) const;
    BinaryProvider GetBinaryProvider(const String& name) const;
    void SetImage(std::shared_ptr<DIBits> image) { image_ = std::move(image); }
    void SetImageOffset(int x, int y) { imageOffset_ = {x, y}; }
    const std::shared_ptr<DIBits>& GetImage() const { return image_; }
    Point GetImageOffset() const { return imageOffset_; }
    // A value the caller passes to the platform's drag routine; the in-process drag reads none.
    void SetMode(uint32_t mode) { mode_ = mode; }
    uint32_t GetMode() const { return mode_; }
    // In byte-wise order.
    std::set<String> GetFormatNames() const;

private:
    std::map<String, TextProvider> text_;
    std::map<String, BinaryProvider> binary_;
    std::shared_ptr<DIBits> image_;
    Point imageOffset_;
    uint32_t mode_ = 0;
};

// Reference counting shared by the objects below: each deletes itself at 0.
template <class Base> class RefCounted : public Base {
public:
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override
    {
        const uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    explicit RefCounted(uint32_t initial) : references_(initial) {}
    HRESULT Answer(Ole::Interface id, Ole::Interface own, void** object)
    {
        if (object == nullptr)
            return Ole::E_POINTER;
        if (id != Ole::Interface::Unknown && id != own) {
            *object = nullptr;
            return Ole::E_NOINTERFACE;
        }
        *object = static_cast<Base*>(this);
        AddRef();
        return Ole::S_OK;
    }

private:
    std::atomic<uint32_t> references_;
};

// The data of a drag: entries of a format and the medium it owns. Starts with one reference.
class DataObject final : public RefCounted<Ole::IDataObject> {
public:
    DataObject() : RefCounted(1) {}

    HRESULT QueryInterface(Ole::Interface id, void** object) override
    {
        return Answer(id, Ole::Interface::DataObject, object);
    }
    HRESULT GetData(const Ole::FORMATETC& format, Ole::STGMEDIUM& medium) override;
    HRESULT GetDataHere(const Ole::FORMATETC&, Ole::STGMEDIUM&) override { return Ole::DV_E_FORMATETC; }
    HRESULT QueryGetData(const Ole::FORMATETC& format) override;
    HRESULT GetCanonicalFormatEtc(const Ole::FORMATETC& in, Ole::FORMATETC& out) override;
    HRESULT SetData(const Ole::FORMATETC& format, Ole::STGMEDIUM& medium, bool release) override;
    HRESULT EnumFormatEtc(uint32_t direction, Ole::IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise() override { return Ole::OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise() override { return Ole::OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise() override { return Ole::OLE_E_ADVISENOTSUPPORTED; }

    // Adds an entry of global memory under the named format.
    void Add(const String& name, Ole::HGLOBAL memory);

private:
    ~DataObject() override;
    const std::pair<Ole::FORMATETC, Ole::STGMEDIUM>* Match(const Ole::FORMATETC& format) const;

    std::vector<std::pair<Ole::FORMATETC, Ole::STGMEDIUM>> entries_;
};

// Walks copies of formats. Starts with one reference for its caller.
class EnumFormatEtc final : public RefCounted<Ole::IEnumFORMATETC> {
public:
    explicit EnumFormatEtc(std::vector<Ole::FORMATETC> formats, size_t position = 0)
        : RefCounted(1), formats_(std::move(formats)), position_(position)
    {
    }

    HRESULT QueryInterface(Ole::Interface id, void** object) override
    {
        return Answer(id, Ole::Interface::EnumFormatEtc, object);
    }
    HRESULT Next(uint32_t count, Ole::FORMATETC* formats, uint32_t* fetched) override;
    HRESULT Skip(uint32_t count) override;
    HRESULT Reset() override
    {
        position_ = 0;
        return Ole::S_OK;
    }
    HRESULT Clone(Ole::IEnumFORMATETC** clone) override;

private:
    ~EnumFormatEtc() override = default;

    std::vector<Ole::FORMATETC> formats_;
    size_t position_;
};

// The dragged data as the windows under a drag see it.
class DragInfo {
public:
    virtual ~DragInfo() = default;
    // Copy, move and link bits only.
    virtual uint32_t GetAllowedEffects() const = 0;
    // The accepted format names the data offers.
    virtual const std::set<String>& GetFormats() const = 0;
    virtual bool GetText(const String& name, String& text) const = 0;
    // True when the format holds exactly size bytes, copied into buffer.
    virtual bool GetData(const String& name, void* buffer, size_t size) const = 0;
    virtual bool GetBytes(const String& name, std::vector<uint8_t>& bytes) const = 0;
    // 0 when it cannot be read.
    virtual size_t GetDataSize(const String& name) const = 0;
};

// The drag info over a data object; holds a reference on it.
class DataObjectDragInfo final : public DragInfo {
public:
    DataObjectDragInfo(Ole::IDataObject* data, uint32_t effects, std::set<String> formats);
    ~DataObjectDragInfo() override;
    DataObjectDragInfo(const DataObjectDragInfo&) = delete;
    DataObjectDragInfo& operator=(const DataObjectDragInfo&) = delete;

    void SetEffects(uint32_t effects) { effects_ = effects; }
    uint32_t GetAllowedEffects() const override;
    const std::set<String>& GetFormats() const override { return formats_; }
    bool GetText(const String& name, String& text) const override;
    bool GetData(const String& name, void* buffer, size_t size) const override;
    bool GetBytes(const String& name, std::vector<uint8_t>& bytes) const override;
    size_t GetDataSize(const String& name) const override;

private:
    // The format's global memory, fetched and released around reader.
    bool Read(const String& name, const std::function<bool(const std::vector<uint8_t>&)>& reader) const;
    // The 64-bit length of a bytes block, when it fits the block.
    static bool BytesLength(const std::vector<uint8_t>& block, uint64_t& length);

    Ole::IDataObject* data_;
    uint32_t effects_;
    std::set<String> formats_;
};

// A host window's drop target: the accepted formats, the drag in progress and the frame's
// drag dispatch. Starts with no reference: the host window takes the first.
class HostWindowDropTarget final : public RefCounted<Ole::IDropTarget> {
public:
    explicit HostWindowDropTarget(HostWindow* host) : RefCounted(0), host_(host) {}

    HRESULT QueryInterface(Ole::Interface id, void** object) override
    {
        return Answer(id, Ole::Interface::DropTarget, object);
    }
    HRESULT DragEnter(Ole::IDataObject* data, uint32_t keyState, const Point& point, uint32_t* effect) override;
    HRESULT DragOver(uint32_t keyState, const Point& point, uint32_t* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(Ole::IDataObject* data, uint32_t keyState, const Point& point, uint32_t* effect) override;

    void RegisterFormat(const String& name);
    void ClearFormats();
    const std::set<String>& GetFormatNames() const { return names_; }
    bool HasDrag() const { return info_ != nullptr; }
    HostWindow* GetHost() const { return host_; }
    // The host window is going: nothing reaches it any more.
    void Detach();

private:
    ~HostWindowDropTarget() override = default;
    Point ToClient(const Point& screen) const;

    HostWindow* host_;
    std::vector<Ole::FORMATETC> formats_;
    std::set<String> names_;
    std::unique_ptr<DataObjectDragInfo> info_;
};

// Runs drags from a host window (which may be null). Starts with one reference.
class HostWindowDropSource final : public RefCounted<Ole::IDropSource> {
public:
    explicit HostWindowDropSource(HostWindow* host) : RefCounted(1), host_(host) {}

    HRESULT QueryInterface(Ole::Interface id, void** object) override
    {
        return Answer(id, Ole::Interface::DropSource, object);
    }
    HRESULT QueryContinueDrag(bool escapePressed, uint32_t keyState) override;
    HRESULT GiveFeedback(uint32_t) override { return Ole::DRAGDROP_S_USEDEFAULTCURSORS; }

    // The data of every format name (text first), then the modal drag; its effect.
    uint32_t RunDrag(const DragSource& source);
    uint32_t RunFileDrag(const String& path);

private:
    ~HostWindowDropSource() override = default;

    HostWindow* host_;
};

// The modal drag over the window system: the pointer is held by the source's window; the
// drop targets registered for our windows get enter, over, leave and drop as it moves; Escape
// cancels, releasing the left button drops. DROPEFFECT_NONE when cancelled or nobody took it.
uint32_t DoDragDrop(Ole::IDataObject* data, Ole::IDropSource* source, uint32_t allowedEffects, uint64_t captureWindow);

// Drop targets by native window, as the modal drag and the window system find them.
void RegisterDragDrop(uint64_t window, Ole::IDropTarget* target);
void RevokeDragDrop(uint64_t window);
Ole::IDropTarget* FindDropTarget(uint64_t window);

} // namespace Native
} // namespace UI
