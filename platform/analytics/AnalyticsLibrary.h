#pragma once

namespace Platform::Analytics {

// The usage-analytics library as the standalone's analytics manager calls it. This system's own
// keeps everything on the machine: it records nothing, writes nothing and opens no socket.
// Tests give the manager a library of their own to see the calls.
class Library {
public:
    virtual ~Library() = default;
    virtual void SetFilePath(const char16_t* folder);
    virtual void CreateConfig(const char16_t* server, const char16_t* product, const char16_t* version,
                              const char16_t* build, int options);
    virtual void Start(int mode);
    virtual void Stop(int mode);
    virtual void Sync(int mode);
    virtual void EventTrack(const char16_t* category, const char16_t* name, int flags);
    virtual void EventTrackNum(const char16_t* category, const char16_t* name, double value, int flags);
    virtual void EventTrackTxt(const char16_t* category, const char16_t* name, const char16_t* text, int flags);
};

// The library the program uses.
Library& LocalLibrary();

} // namespace Platform::Analytics
