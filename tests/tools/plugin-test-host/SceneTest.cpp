#include "Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;
using PluginHost::Scene;

// Written into room made first: GCC 12 takes an insert after bytes pushed one at a time, or an
// insert that moves the vector, for a write past its end.
void Put(Bytes& b, uint64_t v, int n)
{
    const size_t at = b.size();
    b.resize(at + size_t(n));
    for (int i = 0; i < n; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void PutDouble(Bytes& b, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put(b, bits, 8);
}

// A synthesizer state as the element writes it: parameter bytes, then the extra bytes
// behind their length, opening with the magic and the version words.
Bytes SynthState(const Bytes& params, const Bytes& pool0, const Bytes& rest)
{
    Bytes extra;
    for (uint32_t w : {0xD00DCFDEu, 2010u, 363u, 1u})
        Put(extra, w, 4);
    extra.insert(extra.end(), pool0.begin(), pool0.end());
    extra.insert(extra.end(), rest.begin(), rest.end());
    Bytes state = params;
    Put(state, extra.size(), 4);
    state.insert(state.end(), extra.begin(), extra.end());
    return state;
}

// An empty path, no selection, no loop.
Bytes EmptyPool()
{
    Bytes b(4 + 1, 0);
    Put(b, 0, 8);
    Put(b, 0, 8);
    return b;
}

TEST(SceneTest, AChunkSplitsIntoItsElementStatesAndJoinsBackByteForByte)
{
    Bytes chunk;
    for (const Bytes& part : {Bytes {1, 2, 3}, Bytes {}, Bytes {9}}) {
        Put(chunk, part.size(), 4);
        chunk.insert(chunk.end(), part.begin(), part.end());
    }
    std::vector<Bytes> parts;
    ASSERT_TRUE(PluginHost::SplitChunk(chunk, parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (Bytes {1, 2, 3}));
    EXPECT_EQ(PluginHost::JoinChunk(parts), chunk);

    // A length past the end, or a cut-off length, is no chunk.
    for (size_t cut : {chunk.size() - 1, size_t(2)})
        EXPECT_FALSE(PluginHost::SplitChunk(Bytes(chunk.begin(), chunk.begin() + std::ptrdiff_t(cut)), parts)) << cut;
}

TEST(SceneTest, ThePoolStateCarriesThePathTheRectangleAndTheSelectionsSpanAsLoop)
{
    Scene scene;
    scene.samplePath = "/s.wav";
    scene.sampleRate = 100.0;
    scene.selection = PluginHost::Selection {0.5, 2.0, 80.0, 4000.0};

    Bytes expected;
    Put(expected, 6, 4);
    expected.insert(expected.end(), scene.samplePath.begin(), scene.samplePath.end());
    expected.push_back(1);
    Put(expected, 0x00A7EA00u, 4);
    expected.push_back(0);
    Put(expected, 0, 4); // value 0.0f
    Put(expected, 1, 4);
    Put(expected, 5, 4);
    for (const auto& [x, y] : {std::pair {50.0, 4000.0}, {50.0, 80.0}, {200.0, 80.0}, {200.0, 4000.0}, {50.0, 4000.0}})
        PutDouble(expected, x), PutDouble(expected, y);
    Put(expected, 1, 4);
    Put(expected, 0, 4);
    Put(expected, 0, 4);
    Put(expected, 50, 8);
    Put(expected, 199, 8);
    EXPECT_EQ(PluginHost::WritePoolState(scene), expected);

    // Without a selection (or without a path) the whole sample plays and nothing loops.
    scene.selection.reset();
    Bytes whole;
    Put(whole, 6, 4);
    whole.insert(whole.end(), scene.samplePath.begin(), scene.samplePath.end());
    whole.push_back(0);
    Put(whole, 0, 8);
    Put(whole, 0, 8);
    EXPECT_EQ(PluginHost::WritePoolState(scene), whole);
}

TEST(SceneTest, PoolZeroIsReplacedInTheSynthesizersStateAlone)
{
    const Bytes rest {7, 7, 7};
    Scene scene;
    scene.samplePath = "/demo.wav";
    scene.selection = PluginHost::Selection {0.0, 1.0, 80.0, 4000.0};
    const Bytes pool = PluginHost::WritePoolState(scene);
    // Another element's extra bytes, whose last version word differs.
    Bytes other;
    for (uint32_t w : {16u, 0xD00DCFDEu, 2010u, 363u, 2u})
        Put(other, w, 4);
    std::vector<Bytes> parts {other, SynthState({5, 5}, EmptyPool(), rest)};
    std::string error;
    ASSERT_TRUE(PluginHost::ReplacePoolZero(parts, pool, error)) << error;
    EXPECT_EQ(parts[0], other);
    EXPECT_EQ(parts[1], SynthState({5, 5}, pool, rest));

    // A pool state with a selection is skipped whole when it is replaced again.
    Scene plain;
    plain.samplePath = "/b.wav";
    ASSERT_TRUE(PluginHost::ReplacePoolZero(parts, PluginHost::WritePoolState(plain), error)) << error;
    EXPECT_EQ(parts[1], SynthState({5, 5}, PluginHost::WritePoolState(plain), rest));
}

TEST(SceneTest, StatesWithoutTheSynthesizerOrWithABrokenPoolAreRefused)
{
    std::string error;
    std::vector<Bytes> none {{1, 2, 3}};
    EXPECT_FALSE(PluginHost::ReplacePoolZero(none, EmptyPool(), error));
    EXPECT_EQ(error, "no element state carries the synthesizer's extra bytes");

    Bytes brokenPool;
    Put(brokenPool, 1000, 4); // a path longer than the state
    std::vector<Bytes> broken {SynthState({}, brokenPool, {})};
    const Bytes before = broken[0];
    EXPECT_FALSE(PluginHost::ReplacePoolZero(broken, EmptyPool(), error));
    EXPECT_EQ(broken[0], before);

    Bytes badRegion(4, 0);
    badRegion.push_back(1);
    Put(badRegion, 0x12345678u, 4);
    std::vector<Bytes> region {SynthState({}, badRegion, Bytes(40, 0))};
    EXPECT_FALSE(PluginHost::ReplacePoolZero(region, EmptyPool(), error));
    EXPECT_EQ(error, "the synthesizer's pool 0 state does not parse");
}

// A length that reaches the end and the header can come again anywhere in a state; the
// synthesizer's are where its pools parse, and a second replacement finds the same place.
TEST(SceneTest, CopiesOfTheHeaderElsewhereInTheStateAreNotTheSynthesizers)
{
    Bytes header;
    for (uint32_t w : {0xD00DCFDEu, 2010u, 363u, 1u})
        Put(header, w, 4);
    auto pool = [](const std::string& path) {
        Scene scene;
        scene.samplePath = path;
        return PluginHost::WritePoolState(scene);
    };
    const Bytes pools123 = [&] {
        Bytes b;
        for (const char* path : {"/1.wav", "/2.wav", "/3.wav"}) {
            const Bytes p = pool(path);
            b.insert(b.end(), p.begin(), p.end());
        }
        return b;
    }();
    // Pool 1's path holds 20 bytes that are made a length reaching the end and the header.
    const std::string hole(20, '#');
    const Bytes hidden = [&] {
        Bytes b = pool(hole);
        const Bytes p = pool("/3.wav");
        b.insert(b.end(), p.begin(), p.end());
        b.insert(b.end(), p.begin(), p.end());
        return b;
    }();
    struct Case {
        const char* what;
        Bytes params;
        Bytes rest;
        bool fakeInParams; // else in a path
    };
    const Case cases[] = {
        {"in the parameter bytes", header, pools123, true},
        {"in the parameter bytes, the pools cut short", header, {}, true},
        {"in a later pool's path", {5, 5, 5, 5}, hidden, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes params;
        Put(params, 0, 4);
        params.insert(params.end(), c.params.begin(), c.params.end());
        Bytes state = SynthState(params, pool("/old.wav"), c.rest);
        // The copy: at the front, or where the path's filler is.
        const size_t at = c.fakeInParams ? 0
                                         : size_t(std::search(state.begin(), state.end(), hole.begin(), hole.end()) -
                                                  state.begin());
        ASSERT_LT(at, state.size());
        for (int i = 0; i < 4; ++i)
            state[at + size_t(i)] = uint8_t((state.size() - at - 4) >> (8 * i));
        if (!c.fakeInParams)
            std::copy(header.begin(), header.end(), state.begin() + std::ptrdiff_t(at + 4));
        params.assign(state.begin(), state.begin() + std::ptrdiff_t(params.size()));
        const Bytes rest(state.end() - std::ptrdiff_t(c.rest.size()), state.end());
        std::vector<Bytes> parts {state};
        std::string error;
        ASSERT_TRUE(PluginHost::ReplacePoolZero(parts, pool("/new.wav"), error)) << error;
        EXPECT_EQ(parts[0], SynthState(params, pool("/new.wav"), rest));
        ASSERT_TRUE(PluginHost::ReplacePoolZero(parts, pool("/newer.wav"), error)) << error;
        EXPECT_EQ(parts[0], SynthState(params, pool("/newer.wav"), rest));
    }
}

TEST(SceneTest, SelectionsReadAsFourNumbersInOrder)
{
    PluginHost::Selection s;
    ASSERT_TRUE(PluginHost::ParseSelection("0,2.5,80,4000", s));
    EXPECT_EQ(s.lastSecond, 2.5);
    EXPECT_EQ(s.highHz, 4000.0);
    for (const char* bad : {"", "0,2.5,80", "0,2.5,80,4000,1", "2.5,0,80,4000", "0,1,90,80", "0,1,x,80", "0,inf,1,2",
                            "-1,1,0,10", "0,1,-5,10", "0, 1,2,3x"})
        EXPECT_FALSE(PluginHost::ParseSelection(bad, s)) << bad;
}

} // namespace
