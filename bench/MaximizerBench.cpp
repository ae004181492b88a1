// The output maximizer at full amount (-7.5 dB threshold) beside the x42 digital peak
// limiter at the same threshold, loaded through lilv, on a loud two-tone signal in
// 32-frame blocks at 44.1 kHz; and the maximizer at amount 0, which passes the audio.

#include "vesk/effects/Maximizer.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/TestSignal.h"

#include <benchmark/benchmark.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlock = 32;

struct Stereo {
    // The right channel is copied from the left, so left has to be declared before right. The
    // pointers refer to this object's own vectors: a copied Stereo would still point at the
    // buffers of its source, which is why the benchmark loop copies samples and not the struct.
    Stereo() : left(Bench::TwoTones<float>(kBlock)), right(left)
    {
        for (float* channel : {left.data(), right.data()})
            for (uint32_t i = 0; i < kBlock; ++i)
                channel[i] *= 1.5f;
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
    std::vector<float> left, right;
    float* pointers[2];
};

void OurMaximizer(benchmark::State& state)
{
    DSP::ReferenceElementHost host;
    host.SetForcedRunning(true);
    DSP::Vesk::Maximizer maximizer(&host, 44100.0f, 1);
    maximizer.SetFloatParamValue(0, 0, float(state.range(0)));
    // In place: each block starts from the loud input again (the output fed back settles
    // below the threshold, where the limiter has nothing to compute).
    const Stereo input;
    Stereo audio;
    for (auto _ : state) {
        std::copy(input.left.begin(), input.left.end(), audio.left.begin());
        std::copy(input.right.begin(), input.right.end(), audio.right.begin());
        maximizer.ProcessMainBus(kBlock, audio.pointers);
        benchmark::DoNotOptimize(audio.left.data());
    }
    // An item is one frame, not one sample per channel. The peer counts the same way, so the two
    // item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(OurMaximizer)->ArgName("amount")->Arg(100)->Arg(0);

// A URID map good enough for one plug-in instance.
LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& ids = *static_cast<std::map<std::string, LV2_URID>*>(handle);
    // The new id is worked out before the insertion, so the first URI gets 1, the second 2, and 0,
    // which LV2 keeps for failure, is not handed out. For a URI already present emplace inserts
    // nothing and the stored id comes back.
    return ids.emplace(uri, LV2_URID(ids.size() + 1)).first->second;
}

void X42PeakLimiter(benchmark::State& state)
{
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "http://gareus.org/oss/lv2/dpl#stereo");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (!plugin) {
        // At this point just the world and the URI node exist, so these two are released before
        // leaving.
        state.SkipWithError("x42 dpl is not installed");
        lilv_node_free(uri);
        lilv_world_free(world);
        return;
    }
    // The plug-in receives a pointer to this map through the feature, so the map has to outlive
    // the instance, which is freed further down before the function ends.
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map map {&ids, MapUri};
    LV2_Feature mapFeature {LV2_URID__map, &map};
    // LV2 finds the end of the feature list by its null entry.
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    LilvInstance* instance = lilv_plugin_instantiate(plugin, 44100.0, features);

    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    // These arrays are indexed by port number and have a slot for each port, whatever its type.
    std::vector<float> minimum(ports), maximum(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* thresholdSymbol = lilv_new_string(world, "threshold");
    Stereo in, out;
    // Ports are connected to the addresses of these elements, so the vector must not be resized
    // after the loop below. The same goes for the atom buffers, whose 64-bit elements also give
    // the 8-byte alignment atoms need.
    std::vector<float> controls(ports, 0.0f);
    // Room for an empty atom sequence on the control input and the notify output.
    std::vector<uint64_t> atomIn(512, 0), atomOut(512, 0);
    uint32_t audioIn = 0, audioOut = 0;
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool input = lilv_port_is_a(plugin, port, inputClass);
        if (lilv_port_is_a(plugin, port, audioClass)) {
            // The first audio input gets the left buffer and the second the right, likewise for
            // the outputs. The modulo keeps the index within the two pointers if there are more
            // ports.
            float* data = input ? in.pointers[audioIn++ % 2] : out.pointers[audioOut++ % 2];
            lilv_instance_connect_port(instance, p, data);
        } else if (lilv_port_is_a(plugin, port, controlClass)) {
            // lilv reports NaN where a port states no default, and such a value must not reach the
            // plug-in.
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            if (lilv_node_equals(lilv_port_get_symbol(plugin, port), thresholdSymbol))
                controls[p] = -7.5f;
            lilv_instance_connect_port(instance, p, &controls[p]);
        } else {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(input ? atomIn.data() : atomOut.data());
            sequence->atom.type = MapUri(&ids, LV2_ATOM__Sequence);
            // On an input the size says how much is there: the bare sequence body, hence no
            // events. On an output it says how much room there is: 4096 bytes less the 8-byte atom
            // header, 4088.
            sequence->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : uint32_t(512 * 8 - sizeof(LV2_Atom));
            lilv_instance_connect_port(instance, p, sequence);
        }
    }
    lilv_instance_activate(instance);
    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data());
    for (auto _ : state) {
        // A run replaces the capacity in this field with the size of what it wrote, so it is set
        // again before each block. Otherwise the next run would see a buffer that looks almost
        // full.
        notify->atom.size = uint32_t(512 * 8 - sizeof(LV2_Atom));
        lilv_instance_run(instance, kBlock);
        benchmark::DoNotOptimize(out.left.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // The instance goes first, then the nodes, and the world last, since the others were made from
    // it.
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    for (LilvNode* node : {audioClass, inputClass, controlClass, thresholdSymbol, uri})
        lilv_node_free(node);
    lilv_world_free(world);
}
BENCHMARK(X42PeakLimiter);

} // namespace

BENCHMARK_MAIN();
