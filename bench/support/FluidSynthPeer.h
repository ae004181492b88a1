#pragma once

// FluidSynth as a benchmark peer: one looping sample written into a SoundFont here, played
// by a synth with 4th-order interpolation, reverb and chorus off unless asked for.

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace Bench {

// One period of a 40-partial sawtooth: a loop with rich partials.
inline std::vector<float> LoopSamples(uint32_t length)
{
    std::vector<float> s(length);
    for (uint32_t i = 0; i < length; ++i) {
        double v = 0.0;
        for (int k = 1; k <= 40; ++k)
            v += std::sin(2.0 * std::numbers::pi * k * i / length) / k;
        s[i] = float(0.3 * v);
    }
    return s;
}

// A SoundFont of the loop three times over as one 16-bit sample (root key 60, looping over
// the middle period), one instrument and one preset, in the temporary folder.
inline std::string WriteLoopSoundFont(const std::vector<float>& loop, const char* fileName)
{
    const uint32_t length = uint32_t(loop.size());
    std::string smpl;
    const auto u16 = [](std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); };
    const auto u32 = [&](std::string& s, uint32_t v) { u16(s, v & 0xFFFF), u16(s, v >> 16); };
    const auto name = [](std::string& s, const char* text) {
        char n[20] = {};
        std::strncpy(n, text, 19);
        s.append(n, 20);
    };
    const auto chunk = [&](const char* id, const std::string& body) {
        std::string c(id, 4);
        u32(c, uint32_t(body.size()));
        return c + body + (body.size() % 2 ? std::string(1, '\0') : std::string());
    };
    const auto list = [&](const char* type, const std::string& body) {
        return chunk("LIST", std::string(type, 4) + body);
    };
    for (int pass = 0; pass < 3; ++pass) // three periods, so the loop sits well inside the data
        for (float v : loop)
            u16(smpl, uint32_t(uint16_t(int16_t(std::lround(v * 32767.0f)))));
    smpl.append(46 * 2, '\0');
    std::string ifil;
    u16(ifil, 2), u16(ifil, 1);
    const std::string info = list("INFO", chunk("ifil", ifil) + chunk("isng", std::string("EMU8000\0", 8)) +
                                              chunk("INAM", std::string("Bench\0", 6)));
    const std::string sdta = list("sdta", chunk("smpl", smpl));
    std::string phdr, pbag, pmod(10, '\0'), pgen, inst, ibag, imod(10, '\0'), igen, shdr;
    name(phdr, "Loop"), u16(phdr, 0), u16(phdr, 0), u16(phdr, 0), u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    name(phdr, "EOP"), u16(phdr, 0), u16(phdr, 0), u16(phdr, 1), u32(phdr, 0), u32(phdr, 0), u32(phdr, 0);
    u16(pbag, 0), u16(pbag, 0), u16(pbag, 1), u16(pbag, 0);
    u16(pgen, 41), u16(pgen, 0), u16(pgen, 0), u16(pgen, 0); // instrument 0
    name(inst, "Loop"), u16(inst, 0), name(inst, "EOI"), u16(inst, 1);
    u16(ibag, 0), u16(ibag, 0), u16(ibag, 2), u16(ibag, 0);
    u16(igen, 54), u16(igen, 1), u16(igen, 53), u16(igen, 0), u16(igen, 0), u16(igen, 0); // looping, sample 0
    name(shdr, "Loop"), u32(shdr, 0), u32(shdr, 3 * length), u32(shdr, length), u32(shdr, 2 * length), u32(shdr, 44100);
    shdr += char(60), shdr += char(0), u16(shdr, 0), u16(shdr, 1);
    name(shdr, "EOS"), shdr.append(26, '\0');
    const std::string pdta = list("pdta", chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod) +
                                              chunk("pgen", pgen) + chunk("inst", inst) + chunk("ibag", ibag) +
                                              chunk("imod", imod) + chunk("igen", igen) + chunk("shdr", shdr));
    const std::string file = chunk("RIFF", "sfbk" + info + sdta + pdta);
    const std::string path = (std::filesystem::temp_directory_path() / fileName).string();
    std::ofstream(path, std::ios::binary).write(file.data(), std::streamsize(file.size()));
    return path;
}

// A synth holding voices of the SoundFont's preset: voice v on channel v % 16.
class FluidSynthPeer {
public:
    FluidSynthPeer(const std::string& soundFont, double rate, bool effects = false)
    {
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", rate);
        fluid_settings_setint(settings_, "synth.reverb.active", effects ? 1 : 0);
        fluid_settings_setint(settings_, "synth.chorus.active", effects ? 1 : 0);
        fluid_settings_setint(settings_, "synth.polyphony", 64);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        synth_ = new_fluid_synth(settings_);
        fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_4THORDER);
        font_ = fluid_synth_sfload(synth_, soundFont.c_str(), 1);
        if (font_ != FLUID_FAILED)
            for (int channel = 0; channel < 16; ++channel)
                fluid_synth_program_select(synth_, channel, font_, 0, 0);
    }
    FluidSynthPeer(const FluidSynthPeer&) = delete;
    FluidSynthPeer& operator=(const FluidSynthPeer&) = delete;
    ~FluidSynthPeer()
    {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }

    bool IsLoaded() const { return font_ != FLUID_FAILED; }
    // key(v) is voice v's key; a key is held once per channel.
    template <typename Key> void NoteOn(int voices, Key key)
    {
        for (int v = 0; v < voices; ++v)
            fluid_synth_noteon(synth_, v % 16, key(v), 100);
    }
    int GetActiveVoiceCount() const { return fluid_synth_get_active_voice_count(synth_); }
    // frames into left and right, in calls of at most chunk frames.
    void Write(int frames, int chunk, float* left, float* right)
    {
        for (int done = 0; done < frames; done += chunk) {
            const int n = std::min(chunk, frames - done);
            fluid_synth_write_float(synth_, n, left, done, 1, right, done, 1);
        }
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int font_ = FLUID_FAILED;
};

// The timed loop: voices held (voice v on key(v)), frames written per iteration in calls of
// chunk frames; reverb and chorus on when effects is set.
template <typename Key>
void RunFluidSynth(benchmark::State& state, const std::string& soundFont, double rate, int voices, Key key, int frames,
                   int chunk, bool effects = false)
{
    FluidSynthPeer peer(soundFont, rate, effects);
    if (!peer.IsLoaded()) {
        state.SkipWithError("SoundFont not loaded");
        return;
    }
    peer.NoteOn(voices, key);
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    peer.Write(frames, chunk, left.data(), right.data());
    if (peer.GetActiveVoiceCount() != voices)
        state.SkipWithError("FluidSynth did not hold every voice");
    for (auto _ : state) {
        peer.Write(frames, chunk, left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

} // namespace Bench
