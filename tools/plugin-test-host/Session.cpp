/*
 * Loads a plug-in library and drives it as a host would: it renders a score to interleaved stereo
 * frames, takes a picture of the editor or lists the library's description. Load comes first, as
 * it finds the entry point that the state calls go through. Render and Screenshot each make an
 * instance of their own, prepare it in BringIn before it starts and destroy it on the way out,
 * whether or not the work succeeded. State edits read the whole chunk, change its bytes and
 * restore it.
 */
#include "Session.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace PluginHost {

// slot and reference are kept as bare addresses, so both must outlast the creation call. The
// reference is what HostCallback later casts back to its Session.
KvCreationRecord MakeCreationRecord(PluginCoreCallbackFn host, const void* reference, const char* hostText,
                                    int32_t hostFormat, void** slot, float sampleRate)
{
    // Zeroed first, so fields not set here are 0 and hostText stays terminated: strncpy below
    // stops one byte short of the array.
    KvCreationRecord record {};
    record.hostCallback = host;
    record.hostReference = reinterpret_cast<uintptr_t>(reference);
    std::strncpy(record.hostText, hostText, sizeof record.hostText - 1);
    record.host.formatCode = hostFormat;
    record.instanceSlot = slot;
    record.sampleRate = sampleRate;
    record.channelFormat = 1;
    return record;
}

Session::~Session()
{
    // Null when nothing was loaded or dlopen failed.
    if (library_ != nullptr)
        dlclose(library_);
}

bool Session::Load(const std::string& path, std::string& error)
{
    // The FFT backend the library loads keeps process-wide plans that only process exit
    // releases: the code stays mapped after dlclose so they stay owned.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library_ == nullptr) {
        error = dlerror();
        return false;
    }
    entry_ = reinterpret_cast<PluginCoreCallbackFn>(dlsym(library_, "PluginCoreCallback"));
    // library_ stays set on this failure, and the destructor closes it.
    if (entry_ == nullptr) {
        error = "the library has no PluginCoreCallback";
        return false;
    }
    return true;
}

// A static function, so the session arrives through reference. Each opcode is answered with 0.
int32_t Session::HostCallback(int32_t /*magic*/, uint32_t opcode, uint32_t index, void* reference, void* args)
{
    const auto* self = static_cast<const Session*>(reference);
    if (self->log_ != nullptr) {
        std::fprintf(self->log_, "host %u index %u", opcode, index);
        // args is read as a 32-bit value for these two opcodes alone; for others the log shows
        // just the numbers.
        if (args != nullptr && (opcode == kHostLatency || opcode == kHostCall14))
            std::fprintf(self->log_, " value %u", *static_cast<const uint32_t*>(args));
        std::fputc('\n', self->log_);
    }
    // Gives the library 12 zero bytes as the answer, in place of what its buffer held before.
    if (opcode == kHostStart && args != nullptr)
        std::memset(args, 0, 12);
    return 0;
}

// Appends to out, and does so once the call has succeeded, so a false leaves out as it was.
bool Session::DescribeInfo(std::string& out) const
{
    KvInfoRequest request {};
    std::vector<uint8_t> info(kPluginInfoBytes, 0);
    request.info = info.data();
    if (Call(kOpcodePluginInfo, 0, nullptr, &request) != kPluginOk)
        return false;
    // strnlen stops at the field's size, so a field filled to its last byte without a terminator
    // does not run into the next one.
    auto text = [&](size_t offset, size_t size) {
        return std::string(reinterpret_cast<const char*>(&info[offset]),
                           strnlen(reinterpret_cast<const char*>(&info[offset]), size));
    };
    // Copied with memcpy, since a byte buffer may not be read through an int32_t pointer.
    auto word = [&](size_t offset) {
        int32_t value;
        std::memcpy(&value, &info[offset], 4);
        return value;
    };
    // Four characters from the highest byte down: 0x61626364 reads "abcd".
    auto code = [&](size_t offset) {
        const uint32_t value = static_cast<uint32_t>(word(offset));
        std::string s(4, ' ');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(value >> (24 - 8 * i));
        return s;
    };
    // An alias list may span lines; the bars keep the report at one line a field.
    auto oneLine = [](std::string s) {
        std::replace(s.begin(), s.end(), '\n', '|');
        return s;
    };
    // The offsets are fixed places in the library's info block. The furthest field ends at 6556 +
    // 64 = 6620, so kPluginInfoBytes must not be less.
    out += "maker: " + text(0, 64) + "\n";
    out += "company: " + text(64, 256) + "\n";
    out += "bundle prefix: " + text(320, 256) + "\n";
    out += "short name: " + text(576, 64) + "\n";
    out += "product: " + text(640, 64) + "\n";
    out += "full name: " + text(704, 256) + "\n";
    out += "version: " + text(960, 64) + "\n";
    out += "version number: " + std::to_string(word(1024)) + "\n";
    out += "build: " + std::to_string(word(1028)) + "\n";
    out += "plug-in id: " + std::to_string(word(1032)) + "\n";
    out += "editor: " + std::to_string(word(1116)) + " x " + std::to_string(word(1120)) + "\n";
    out += "plug-in name: " + text(2152, 64) + "\n";
    out += "plug-in code: " + code(2268) + "\n";
    out += "maker aliases: " + oneLine(text(2276, 1024)) + "\n";
    out += "maker code: " + code(3300) + "\n";
    out += "product aliases: " + oneLine(text(3304, 1024)) + "\n";
    out += "secondary code: " + code(6376) + "\n";
    out += "component: " + code(6544) + " " + code(6548) + " " + code(6552) + " " + text(6556, 64) + "\n";
    return true;
}

namespace {

// One state call; false when the entry point or the failure flag says so. State calls come
// from the UI side.
bool StateCall(PluginCoreCallbackFn entry, void* instance, uint32_t subOperation, std::vector<uint8_t>& data,
               uint32_t& match)
{
    KvStateRecord record {};
    record.subOperation = subOperation;
    // The size goes in for every operation; a size request with an empty vector sends 0 and a null
    // pointer.
    record.size = static_cast<uint32_t>(data.size());
    record.data = data.empty() ? nullptr : data.data();
    record.tolerance = 0.0f;
    if (entry(kPluginMagic, kOpcodeState, 1, instance, &record) != kPluginOk || record.failed != 0)
        return false;
    // The answer to a size request becomes the vector's new size, so the next call with the same
    // vector has room to write.
    if (subOperation == kStateSize)
        data.assign(record.size, 0);
    // Of use after kStateCompare; the callers ignore it after the other operations.
    match = record.match;
    return true;
}

} // namespace

// Two calls over one vector: cleared, it asks for the size and is resized to the answer, then the
// second call fills it. On false it may be empty or hold zeros.
bool SaveState(PluginCoreCallbackFn entry, void* instance, std::vector<uint8_t>& chunk)
{
    uint32_t match = 0;
    chunk.clear();
    return StateCall(entry, instance, kStateSize, chunk, match) &&
           StateCall(entry, instance, kStateWriteFull, chunk, match);
}

// Reads the instance's own state, swaps one pool and restores the whole, so what lies outside that
// pool goes back as the instance wrote it. chunk ends up as the bytes restored; confirmed is set
// just when the result is true.
bool BringInScene(PluginCoreCallbackFn entry, void* instance, const Scene& scene, std::vector<uint8_t>& chunk,
                  bool& confirmed, std::string& error)
{
    uint32_t match = 0;
    if (!SaveState(entry, instance, chunk)) {
        error = "the instance did not give its state";
        return false;
    }
    std::vector<std::vector<uint8_t>> parts;
    if (!SplitChunk(chunk, parts)) {
        error = "the instance's state chunk does not split into element states";
        return false;
    }
    if (!ReplacePool(parts, scene.pool, WritePoolState(scene), error))
        return false;
    chunk = JoinChunk(parts);
    if (!StateCall(entry, instance, kStateRestore, chunk, match)) {
        error = "the instance refused the scene";
        return false;
    }
    // Compares with the same bytes that went in, so it shows whether the instance now holds what
    // it was given.
    if (!StateCall(entry, instance, kStateCompare, chunk, match)) {
        error = "the instance cannot compare its state with the scene";
        return false;
    }
    // A mismatch is the caller's to report: the scene did go in, and a host only asks.
    confirmed = match == 1;
    return true;
}

// Applies the sources in a fixed order, each over the one before: state chunk, patch bytes, patch
// parameters, command line parameters, scene. The later steps read the state back from the
// instance, so they build on the earlier ones.
bool Session::BringIn(void* instance, const RenderSetup& setup, std::string& error)
{
    uint32_t match = 0;
    if (setup.state != nullptr) {
        // A copy, as StateCall takes a vector it may change.
        std::vector<uint8_t> chunk = *setup.state;
        if (!StateCall(entry_, instance, kStateRestore, chunk, match)) {
            error = "the instance refused the state chunk";
            return false;
        }
    }
    std::vector<std::string> settings;
    // A patch without synthesizer bytes skips this step, but its parameters still count below.
    if (setup.patch != nullptr && !setup.patch->synthBytes.empty()) {
        std::vector<uint8_t> chunk;
        std::vector<std::vector<uint8_t>> parts;
        if (!SaveState(entry_, instance, chunk) || !SplitChunk(chunk, parts)) {
            error = "preset: the instance's state chunk does not split into element states";
            return false;
        }
        if (!ReplaceSynthBytes(parts, setup.patch->synthBytes, error))
            return false;
        chunk = JoinChunk(parts);
        if (!StateCall(entry_, instance, kStateRestore, chunk, match)) {
            error = "preset: the instance refused the patch's state";
            return false;
        }
    }
    // Read after the patch's bytes went in, and just when there may be something to resolve.
    if (setup.patch != nullptr || !setup.parameters.empty()) {
        std::vector<ParameterInfo> parameters;
        if (!ReadElementParameters(entry_, instance, parameters)) {
            error = "the instance did not describe its parameters";
            return false;
        }
        if (setup.patch != nullptr && !PatchSettings(*setup.patch, parameters, settings, error))
            return false;
        // The command line's settings after the patch's: they override it.
        settings.insert(settings.end(), setup.parameters.begin(), setup.parameters.end());
        for (const std::string& setting : settings) {
            ParameterValue value;
            if (!ResolveParameter(parameters, setting, value, error)) {
                // Marks a setting that could not be resolved, as distinct from one that the
                // instance itself refused.
                parameterRefused_ = true;
                return false;
            }
            KvParameterValue record {value.index, value.value};
            // The 1 is the UI side. Settings go in one by one, so those before a refused one have
            // already taken effect.
            if (const int32_t status = Call(kOpcodeSetElementParameter, 1, instance, &record); status != kPluginOk) {
                error = "param: the instance refused " + setting + " (status " + std::to_string(status) + ")";
                return false;
            }
        }
    }
    if (setup.scene != nullptr) {
        if (!BringInScene(entry_, instance, *setup.scene, sceneChunk_, sceneConfirmed_, error))
            return false;
        if (!sceneConfirmed_)
            std::fprintf(stderr, "the instance's state differs from the scene it took\n");
    }
    // Cleared even when no state is wanted, so the chunk of an earlier render does not linger.
    // Saved last, it includes everything brought in above.
    stateChunk_.clear();
    if (setup.keepState && !SaveState(entry_, instance, stateChunk_)) {
        error = "the instance did not give its state";
        return false;
    }
    return true;
}

// Resolves the score's settings before the first block, so a bad name fails before any audio is
// made. Entry i of the result belongs to entry i of score.settings, and Render relies on that.
bool Session::ResolveSettings(void* instance, const Score& score, std::vector<ParameterValue>& settings,
                              std::string& error)
{
    settings.clear();
    if (score.settings.empty())
        return true;
    std::vector<ParameterInfo> parameters;
    if (!ReadElementParameters(entry_, instance, parameters)) {
        error = "the instance did not describe its parameters";
        return false;
    }
    for (const ScoreSetting& setting : score.settings) {
        ParameterValue value;
        if (!ResolveParameter(parameters, setting.setting, value, error)) {
            parameterRefused_ = true;
            return false;
        }
        settings.push_back(value);
    }
    return true;
}

bool Session::Render(const Score& score, float sampleRate, uint32_t blockFrames, std::vector<float>& frames,
                     std::string& error, const Scene* scene)
{
    // The short form: a scene or none, and otherwise the setup's defaults.
    RenderSetup setup;
    setup.scene = scene;
    return Render(score, sampleRate, blockFrames, setup, frames, error);
}

bool Session::Render(const Score& score, float sampleRate, uint32_t blockFrames, const RenderSetup& setup,
                     std::vector<float>& frames, std::string& error)
{
    // Reset here, so that it speaks of this render and not of an earlier one.
    parameterRefused_ = false;
    // With 0 frames a block the loop below would not move forward.
    if (blockFrames == 0) {
        error = "the block size must be at least 1";
        return false;
    }
    void* instance = nullptr;
    KvCreationRecord create = MakeCreationRecord(&HostCallback, this, "vesk-plugin-host", 0, &instance, sampleRate);
    // A good status with no instance is a failure too. There is nothing to destroy at this point.
    if (const int32_t status = Call(kOpcodeCreate, 0, nullptr, &create); status != kPluginOk || instance == nullptr) {
        error = "the library refused the instance (status " + std::to_string(status) + ")";
        return false;
    }
    // A reopened project's state goes in before the instance starts.
    if (!BringIn(instance, setup, error)) {
        Call(kOpcodeDestroy, 0, instance, nullptr);
        return false;
    }
    std::vector<ParameterValue> settings;
    if (!ResolveSettings(instance, score, settings, error)) {
        Call(kOpcodeDestroy, 0, instance, nullptr);
        return false;
    }
    Call(kOpcodeStart, 0, instance, nullptr);
    uint32_t active[2] = {1, 0};
    Call(kOpcodeSetActive, 0, instance, active);

    // Two floats a frame, left then right. An end at frame 0 gives an empty result and no blocks.
    frames.assign(score.endFrame * 2, 0.0f);
    size_t nextSetting = 0;
    // Sized for a full block; a shorter last block uses the first n frames.
    std::vector<float> left(blockFrames), right(blockFrames);
    float* channels[2] = {left.data(), right.data()};
    KvTransport transport {};
    transport.playState = 2;
    transport.positionValid = 1;
    std::vector<uint32_t> words, offsets;
    // Like nextSetting, it moves forward across blocks, which takes lists in time order and hands
    // over each entry once.
    size_t next = 0;
    for (uint64_t start = 0; start < score.endFrame; start += blockFrames) {
        // The last block takes what is left: 1000 frames in blocks of 512 give 512 and 488.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(blockFrames, score.endFrame - start));
        // A setting goes in before the block that holds its time: "param" on the UI side, as
        // --param, "automate" on the audio side, as a host's automation lane between blocks.
        for (; nextSetting < score.settings.size() && score.settings[nextSetting].frame < start + n; ++nextSetting) {
            const ScoreSetting& setting = score.settings[nextSetting];
            // Pairs by position with the values that ResolveSettings worked out. A setting has no
            // offset within the block, so it holds from the block's first frame.
            KvParameterValue record {settings[nextSetting].index, settings[nextSetting].value};
            if (const int32_t status = Call(kOpcodeSetElementParameter, setting.audioSide ? 0 : 1, instance, &record);
                status != kPluginOk) {
                error = std::string(setting.audioSide ? "automate" : "param") + ": the instance refused " +
                        score.settings[nextSetting].setting + " (status " + std::to_string(status) + ")";
                Call(kOpcodeDestroy, 0, instance, nullptr);
                return false;
            }
        }
        words.clear();
        offsets.clear();
        // Events get their place within the block: with blocks of 512, frame 700 falls in the
        // second at offset 188. An event at endFrame or later is not sent.
        for (; next < score.events.size() && score.events[next].frame < start + n; ++next) {
            words.push_back(score.events[next].word);
            offsets.push_back(static_cast<uint32_t>(score.events[next].frame - start));
        }
        if (!words.empty()) {
            // Points into words and offsets, which stay unchanged until the next block begins.
            KvMIDIRecord midi {static_cast<uint32_t>(words.size()), 0, words.data(), offsets.data()};
            Call(kOpcodeQueueMIDI, 0, instance, &midi);
        }
        // Cleared for each block, so that frames the library leaves unwritten are silent and do
        // not repeat the last block.
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        transport.position = static_cast<double>(start);
        KvBlockRecord block {};
        block.frames = n;
        block.channels = channels;
        block.transport = &transport;
        // A file is rendered as fast as the machine goes: an offline render.
        block.offline = 1;
        if (const int32_t status = Call(kOpcodeProcessBlock, 0, instance, &block); status != kPluginOk) {
            error = "a block failed (status " + std::to_string(status) + ")";
            Call(kOpcodeDestroy, 0, instance, nullptr);
            return false;
        }
        // Weaves the two channel buffers into the interleaved result.
        for (uint32_t i = 0; i < n; ++i) {
            frames[2 * (start + i)] = left[i];
            frames[2 * (start + i) + 1] = right[i];
        }
    }
    Call(kOpcodeDestroy, 0, instance, nullptr);
    return true;
}

// The plain picture: no actions, and the sample shown when there is a scene.
bool Session::Screenshot(const Scene* scene, const std::string& pngPath, std::string& error)
{
    return Screenshot(scene, EditorState {"", scene != nullptr, {}}, pngPath, error);
}

// done carries the outcome to the end, so that one destroy call serves success and failure alike
// once the instance exists.
bool Session::Screenshot(const Scene* scene, const EditorState& state, const std::string& pngPath, std::string& error)
{
    void* instance = nullptr;
    KvCreationRecord create = MakeCreationRecord(&HostCallback, this, "vesk-plugin-host", 0, &instance, 44100.0f);
    if (const int32_t status = Call(kOpcodeCreate, 0, nullptr, &create); status != kPluginOk || instance == nullptr) {
        error = "the library refused the instance (status " + std::to_string(status) + ")";
        return false;
    }
    RenderSetup setup;
    // The scene is left out when the editor state does not ask for the sample.
    setup.scene = state.sample ? scene : nullptr;
    bool done = BringIn(instance, setup, error);
    if (done) {
        Call(kOpcodeStart, 0, instance, nullptr);
        KvEditorRecord editor {};
        editor.subOperation = OperationCode(EditorOperation::Open);
        editor.frameWidth = 1080;
        editor.frameHeight = 630;
        // Passes the path as an address and a size, so the string has to live until the call
        // returns.
        auto photograph = [&](const std::string& path) {
            KvHostMessageRecord message {};
            message.code = KV_EDITOR_SCREENSHOT_MESSAGE;
            message.first = reinterpret_cast<uintptr_t>(path.data());
            message.second = path.size();
            return Call(kOpcodeHostMessage, 1, instance, &message);
        };
        if (const int32_t status = Call(kOpcodeEditor, IndexOfSide(PluginSide::UI), instance, &editor);
            status != kPluginOk) {
            error = "the instance made no editor (status " + std::to_string(status) + ")";
            done = false;
        } else {
            // A picture goes to this file after each action, overwriting the one before. Its
            // status is not looked at, and a wait consists of nothing else.
            const std::string scratch = pngPath + ".settling.png";
            for (const EditorAction& action : state.actions) {
                if (action.kind == EditorAction::kWait) {
                } else if (action.kind == EditorAction::kKey) {
                    // The first field tells down (0) from up (1); key and modifiers are the same
                    // in both.
                    KvKeyRecord down {0, action.key, 0, action.modifiers, 0, 0};
                    KvKeyRecord up {1, action.key, 0, action.modifiers, 0, 0};
                    Call(kOpcodeKeyEvent, 1, instance, &down);
                    Call(kOpcodeKeyEvent, 1, instance, &up);
                } else {
                    // Move there, then the left button down and up.
                    for (const uint32_t type : {6u, 0u, 1u}) {
                        // The field after the type is 1 just for the press, type 0, and 0 for the
                        // move and the release.
                        KvMouseRecord mouse {action.x, action.y, 0, type, type == 0 ? 1u : 0u, 0, 0};
                        Call(kOpcodeMouseEvent, 1, instance, &mouse);
                    }
                }
                photograph(scratch);
            }
            // Without actions there is no such file; remove then fails and its result is ignored.
            std::remove(scratch.c_str());
            // This picture alone decides the outcome.
            if (const int32_t status = photograph(pngPath); status != kPluginOk) {
                error = "the editor wrote no screenshot to " + pngPath + " (status " + std::to_string(status) + ")";
                done = false;
            }
            // Emptied first, so nothing from the opening call goes along with the closing one. It
            // runs after a failed picture as well, but not when no editor was made.
            editor = {};
            editor.subOperation = OperationCode(EditorOperation::Close);
            Call(kOpcodeEditor, IndexOfSide(PluginSide::UI), instance, &editor);
        }
    }
    Call(kOpcodeDestroy, 0, instance, nullptr);
    return done;
}

} // namespace PluginHost
