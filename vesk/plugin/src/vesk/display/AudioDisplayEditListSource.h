#pragma once

#include "vesk/display/AudioDisplaySource.h"

#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/EditList.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace UI {

// A clip read through an edit-list reader of the source's own. The source
// holds the clip shared, so a calculator still reading on the worker keeps it
// alive after the pool replaced it; the reader goes first (it unregisters from
// the clip's edit list). The clip and its edit list take their own locks.
class AudioDisplayEditListSource : public AudioDisplaySource {
public:
    // reader: made by clip's CreateReader (edit list 0).
    AudioDisplayEditListSource(const String& name, std::shared_ptr<Velmar::Clip> clip,
                               std::unique_ptr<Velmar::EditList::Reader> reader);
    ~AudioDisplayEditListSource() override;

    // The rate and length of the edit-list version the reader stands on.
    float GetSampleRate() const override;
    unsigned GetNumChannels() const override;
    uint64_t GetLength() const override;
    uint64_t GetPosition() const override;
    void SetPosition(uint64_t frame) override;

    // False when the clip fails or delivers fewer than count frames.
    bool ReadInterleaved(uint32_t count, double* destination) override;
    bool ReadInterleaved(uint32_t count, float* destination) override;
    // Through one scratch buffer; the frames read are handed out also when the
    // read falls short.
    bool Read(uint32_t count, double** destination) override;
    bool Read(uint32_t count, float** destination) override;

private:
    template <typename T> bool ReadFrames(uint32_t count, T* destination, uint32_t* framesRead);
    template <typename T> bool ReadPlanar(uint32_t count, T** destination);

    std::shared_ptr<Velmar::Clip> clip;
    std::unique_ptr<Velmar::EditList::Reader> reader;
    std::vector<std::byte> scratch;
};

} // namespace UI
