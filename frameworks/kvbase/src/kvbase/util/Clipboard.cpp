/*
 * Moves byte buffers and text to and from whichever clipboard is current. The free functions ask
 * Current for a backend on every call: one set through SetBackend, else the installed system
 * clipboard, else a store inside the process. GetData and SetData hold the backend open through a
 * scoped OpenClipboard, so each return path closes it again. GetText is built on GetData. The
 * backend pointer and the in-process store are plain shared state without locking.
 */
#include "kvbase/util/Clipboard.h"

#include "platform/clipboard/SystemClipboard.h"

#include <map>
#include <new>

namespace Util::Clipboard {

namespace {

// Stands in for the system clipboard until the UI platform layer installs it:
// shared by everything in this process, nothing outside it.
class InProcessClipboard final : public Backend {
public:
    unsigned RegisterFormat(const String& name) override
    {
        if (name.IsEmpty())
            return 0;
        const String folded = name.ToLower();
        auto found = formats_.find(folded);
        if (found != formats_.end())
            return found->second;
        // Private format ids start where the system's own end.
        const unsigned id = 0xC000u + unsigned(formats_.size());
        // Names are never removed, so the map's size gives an unused id each time: the first name
        // gets 0xC000, the second 0xC001.
        formats_.emplace(folded, id);
        return id;
    }

    bool IsFormatAvailable(unsigned format) override { return content_.count(format) != 0; }

    bool Open(OwnerWindow) override
    {
        if (open_)
            return false;
        open_ = true;
        return true;
    }

    void Close() override { open_ = false; }

    bool Empty() override
    {
        if (!open_)
            return false;
        content_.clear();
        return true;
    }

    // The span points into the stored vector, so a later Empty, or a SetData on the same format,
    // can invalidate it.
    std::span<const std::uint8_t> GetData(unsigned format) override
    {
        auto found = open_ ? content_.find(format) : content_.end();
        if (found == content_.end())
            return {};
        return found->second;
    }

    bool SetData(unsigned format, std::span<const std::uint8_t> bytes) override
    {
        // Format 0 is what RegisterFormat returns on failure, so nothing is stored under it.
        if (!open_ || format == 0)
            return false;
        try {
            content_[format].assign(bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            // The subscript may already have created the entry; removing it keeps
            // IsFormatAvailable from reporting a format whose bytes were not stored.
            content_.erase(format);
            return false;
        }
        return true;
    }

private:
    bool open_ = false;
    std::map<String, unsigned> formats_;
    std::map<unsigned, std::vector<std::uint8_t>> content_;
};

InProcessClipboard& InProcess()
{
    static InProcessClipboard clipboard;
    return clipboard;
}

// The system's clipboard under our text type: format names are folded here, once.
class SystemClipboardBackend final : public Backend {
public:
    void Attach(Platform::Clipboard::SystemClipboard* system) { system_ = system; }

    unsigned RegisterFormat(const String& name) override
    {
        return name.IsEmpty() ? 0 : system_->RegisterFormat(name.ToLower().CStr());
    }
    bool IsFormatAvailable(unsigned format) override { return system_->IsFormatAvailable(format); }
    bool Open(OwnerWindow owner) override { return system_->Open(owner); }
    void Close() override { system_->Close(); }
    bool Empty() override { return system_->Empty(); }
    std::span<const std::uint8_t> GetData(unsigned format) override { return system_->GetData(format); }
    bool SetData(unsigned format, std::span<const std::uint8_t> bytes) override
    {
        return system_->SetData(format, bytes);
    }

private:
    Platform::Clipboard::SystemClipboard* system_ = nullptr;
};

Backend* installed = nullptr;

// One set here wins; then the system's, once the UI platform layer installed it; then ours.
Backend& Current()
{
    if (installed)
        return *installed;
    if (Platform::Clipboard::SystemClipboard* system = Platform::Clipboard::Installed()) {
        static SystemClipboardBackend adapter;
        // Attached anew on each call, so the one static adapter follows a change of the installed
        // clipboard.
        adapter.Attach(system);
        return adapter;
    }
    return InProcess();
}

// Keeps the clipboard open for one call.
class OpenClipboard {
public:
    OpenClipboard(Backend& backend, OwnerWindow window) : backend_(backend), open_(backend.Open(window)) {}
    ~OpenClipboard() { Close(); }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;

    bool IsOpen() const { return open_; }
    void Close()
    {
        if (open_)
            backend_.Close();
        // Cleared so that the destructor does not close a second time after an explicit Close.
        open_ = false;
    }

private:
    Backend& backend_;
    bool open_;
};

} // namespace

void SetBackend(Backend* backend)
{
    installed = backend;
}

unsigned RegisterFormat(const String& name)
{
    return Current().RegisterFormat(name);
}

bool HasFormat(unsigned format)
{
    return Current().IsFormatAvailable(format);
}

bool GetData(OwnerWindow window, unsigned format, std::vector<std::uint8_t>& data, std::size_t maximumSize)
{
    Backend& backend = Current();
    if (!backend.IsFormatAvailable(format))
        return false;
    OpenClipboard clipboard(backend, window);
    if (!clipboard.IsOpen())
        return false;
    const std::span<const std::uint8_t> bytes = backend.GetData(format);
    if (bytes.empty() || bytes.size() > maximumSize)
        return false;
    // Copied before the clipboard object goes out of scope, because the span is valid only while
    // the clipboard is open.
    data.assign(bytes.begin(), bytes.end());
    return true;
}

String GetText(OwnerWindow window, std::size_t maximumSize)
{
    std::vector<std::uint8_t> bytes;
    if (!GetData(window, kTextFormat, bytes, maximumSize))
        return String();
    // Text without its terminator loses its last byte, as it does on the system clipboard.
    bytes.back() = 0;
    // The bytes a, b, c without a terminator have become "ab" by now; a lone byte has become 0 and
    // gives an empty String.
    if (bytes.front() == 0)
        return String();
    return String(reinterpret_cast<const char*>(bytes.data()));
}

bool SetData(OwnerWindow window, checked_value<unsigned> format, const std::vector<std::uint8_t>& data,
             const String& text)
{
    Backend& backend = Current();
    OpenClipboard clipboard(backend, window);
    if (!clipboard.IsOpen())
        return false;
    // Once this succeeds the old content is gone, even if a later store fails. With no bytes and
    // no text to store, the call just clears the clipboard.
    bool stored = backend.Empty();
    if (format && !data.empty() && !backend.SetData(*format, data))
        return false;
    if (!text.IsEmpty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.CStr());
        // Length plus one stores the terminator that GetText expects: "abc" goes in as four bytes.
        // The store stands before "&& stored", so the text is written even when Empty reported
        // failure.
        stored = backend.SetData(kTextFormat, std::span<const std::uint8_t>(bytes, text.Length() + 1)) && stored;
    }
    return stored;
}

} // namespace Util::Clipboard
