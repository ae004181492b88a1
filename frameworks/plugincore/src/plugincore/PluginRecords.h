/* The records that cross PluginCoreCallback, shared by the library and the hosts that load it.
 * Plain C. Pointer-free records keep their fixed offsets; pointers, handles and pointer-sized
 * values take 8 bytes, 8-aligned. Every offset is pinned below. */
#ifndef PLUGINCORE_PLUGINRECORDS_H
#define PLUGINCORE_PLUGINRECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
/* C++ and C11 spell the compile-time check differently. The macro is undefined again at the end,
   so it does not reach files that include this one. */
#define KV_RECORD_ASSERT(cond, text) static_assert(cond, text)
#else
#define KV_RECORD_ASSERT(cond, text) _Static_assert(cond, text)
#endif

/* The first two are the call's magic number and the highest opcode; the rest are answers, with 0
   for success. kPluginLastOpcode must stay equal to the last entry of the opcode list, now
   kOpcodeHostMessage. */
enum {
    kPluginMagic = 1067,
    kPluginLastOpcode = 38,
    kPluginOk = 0,
    kPluginWrongMagic = 1,
    kPluginWrongIndex = 2,
    kPluginUnknownOpcode = 3,
    kPluginNoInstance = 4,
    kPluginNoRecord = 5,
    kPluginUnsupported = 6,
    kPluginNoEditor = 7
};

/* The entry point's opcodes: the number is the record's, the name what the instance does. */
enum {
    /* The values are written out because separately built hosts use them: an entry may be added at
       the end, but none renumbered. */
    kOpcodePluginInfo = 0,
    kOpcodeCreate = 1,
    kOpcodeDiagnosticCapture = 2,
    /* Take the side's lock and answer 0. */
    kOpcodeLockOnlyA = 3,
    kOpcodeLockOnlyB = 4,
    kOpcodeStart = 5,
    kOpcodeStop = 6,
    kOpcodeDestroy = 7,
    /* 8-11 address the parameter set's entries, 12-15 the elements' automatable parameters. */
    kOpcodeParameterCount = 8,
    kOpcodeParameterInfo = 9,
    kOpcodeGetParameter = 10,
    kOpcodeSetParameter = 11,
    kOpcodeElementParameterCount = 12,
    kOpcodeElementParameterInfo = 13,
    kOpcodeGetElementParameter = 14,
    kOpcodeSetElementParameter = 15,
    kOpcodeEditorWindows = 16,
    kOpcodeSetFormat = 17,
    kOpcodeGetLatency = 18,
    kOpcodeResetLatency = 19,
    kOpcodeSetActive = 20,
    kOpcodeSettle = 21,
    kOpcodeProcessBlock = 22,
    kOpcodeQueueMIDI = 23,
    kOpcodeExtension24 = 24,
    kOpcodeExtension25 = 25,
    kOpcodeExtension26 = 26,
    kOpcodeExtension27 = 27,
    kOpcodeEditor = 28,
    kOpcodeKeyEvent = 29,
    kOpcodeMouseEvent = 30,
    kOpcodeState = 31,
    kOpcodeExtension32 = 32,
    kOpcodeDefinitionQuery = 33,
    kOpcodeExtension34 = 34,
    kOpcodeExtension35 = 35,
    kOpcodeExtension36 = 36,
    kOpcodeInstanceInfo = 37,
    kOpcodeHostMessage = 38
};

/* Also the host callback's shape: (magic, host opcode, index, host reference, argument). */
typedef int32_t (*PluginCoreCallbackFn)(int32_t magic, uint32_t opcode, uint32_t index, void* instance,
                                        void* arguments);

/* 1024 + 4 = 1028 bytes, which is no multiple of 8. A record that puts a pointer behind it
   therefore needs four bytes of padding. */
typedef struct KvHostRecord {
    char options[1024];
    int32_t formatCode;
} KvHostRecord;

typedef struct KvCreationRecord {
    PluginCoreCallbackFn hostCallback;
    uint64_t hostReference;
    char hostText[2048];
    KvHostRecord host;
    /* host runs from 2064 to 3092; these four bytes bring the pointer after it to 3096. */
    uint32_t padding;
    void** instanceSlot;
    float sampleRate;
    int32_t channelFormat;
    uint32_t reserved;
    uint32_t diagnostic;
} KvCreationRecord;

/* The pointer follows 1028 + 4 bytes, at 1032, which makes 1040 in total. */
typedef struct KvInfoRequest {
    KvHostRecord host;
    uint32_t padding;
    void* info; /* 7656 bytes */
} KvInfoRequest;

/* The second value repeats sizeof(KvTransport), which is pinned to 136 below; change both
   together. */
enum { kPluginInfoBytes = 7656, kPluginTransportBytes = 136 };

/* The position, the lettered values and samplesToNextBeat each have a word ending in Valid. Tempo,
   play state and the numerator and denominator have none. */
typedef struct KvTransport {
    double tempo;
    uint32_t playState;
    int32_t numerator;
    int32_t denominator;
    /* Three 4-byte words end at 20; this fills up to the double at 24. */
    uint32_t padding0;
    double position;
    uint32_t positionValid;
    uint32_t padding1;
    double valueA;
    uint32_t valueAValid;
    uint32_t padding2;
    double valueB;
    double valueC;
    double samplesToNextBeat;
    double valueD;
    /* Validity words stand in groups behind their doubles. An even number of 4-byte words keeps
       the next double 8-aligned without padding: these six run from 88 to 112. */
    uint32_t valueBValid;
    uint32_t valueCValid;
    uint32_t samplesToNextBeatValid;
    uint32_t valueDValid;
    uint32_t flagE;
    uint32_t flagEValid;
    double valueF;
    double valueG;
    uint32_t valueFValid;
    uint32_t valueGValid;
} KvTransport;

/* One call's worth of audio. The record holds pointers, not samples, so the buffers belong to the
   caller. */
typedef struct KvBlockRecord {
    uint32_t frames;
    uint32_t padding;
    float** channels;
    KvTransport* transport;
    uint32_t auxCount;
    uint32_t beginValue;
    uint8_t beginData[64];
    /* Both arrays have a fixed 16 places, so the two flags behind them keep their offsets whatever
       auxCount says: 96 + 16 * 8 = 224, then 224 + 16 * 4 = 288. */
    float** auxChannels[16];
    uint32_t auxChannelCounts[16];
    uint32_t hostBlockFlag;
    uint32_t offline;
} KvBlockRecord;

typedef struct KvMIDIRecord {
    uint32_t count;
    uint32_t padding;
    const uint32_t* events;
    const uint32_t* offsets;
} KvMIDIRecord;

enum { kStateSize = 0, kStateWrite = 1, kStateWriteFull = 2, kStateRestore = 3, kStateCompare = 4 };

/* The one-byte failed at 4 is padded to put size at 8, and size is padded in turn to put the
   pointer at 16. */
typedef struct KvStateRecord {
    uint32_t subOperation;
    uint8_t failed;
    uint8_t padding0[3];
    uint32_t size;
    uint32_t padding1;
    void* data;
    float tolerance;
    uint32_t match;
} KvStateRecord;

/* The first four members are addresses in the caller's memory, not values; only the two marks are
   carried in the record itself. */
typedef struct KvDiagnosticRecord {
    uint32_t* position;
    uint32_t* capacity;
    uint32_t* count;
    uint32_t* buffer;
    uint32_t firstMark;
    uint32_t secondMark;
} KvDiagnosticRecord;

typedef struct KvFormatRecord {
    float sampleRate;
    int32_t channelFormat;
} KvFormatRecord;

/* One record serves the whole of opcode 28, and subOperation (EditorOperation) decides which
   fields matter. Window handles travel as 64-bit integers, so the layout does not depend on a
   toolkit's handle type. */
typedef struct KvEditorRecord {
    uint32_t subOperation;
    uint32_t padding0;
    uint64_t parent;
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t hostWidth;
    int32_t hostHeight;
    uint32_t outValue;
    uint32_t padding1;
    uint64_t attachedWindow;
    uint32_t canvasOption;
    uint32_t message;
    uint64_t first;
    uint64_t second;
    uint32_t handled;
    uint32_t canClose;
    uint64_t nativeWindow;
    uint32_t diagnostic;
    /* Brings the end from 92 to 96. The 8-byte members would force that size anyway; naming the
       bytes makes them visible. */
    uint32_t padding2;
} KvEditorRecord;

/* Six 4-byte words, so no padding is needed. The answer comes back in handled, in the same record. */
typedef struct KvKeyRecord {
    uint32_t kind;
    uint32_t key;
    uint32_t value;
    uint32_t word;
    uint32_t flag;
    uint32_t handled;
} KvKeyRecord;

/* Coordinates and wheel are signed, the rest unsigned. As with the key record, handled carries the
   answer back. */
typedef struct KvMouseRecord {
    int32_t x;
    int32_t y;
    int32_t wheel;
    uint32_t type;
    uint32_t modifiers;
    uint32_t useCurrentPosition;
    uint32_t handled;
} KvMouseRecord;

/* The element is a void pointer because this header is plain C and cannot name the C++ class. */
typedef void (*KvSettleHook)(void* user, void* element, uint32_t before);

/* Shared by the sub-operations of opcode 37 (InstanceInfoOperation), which differ in the fields
   they need. */
typedef struct KvInstanceInfoRecord {
    uint32_t subOperation;
    uint32_t count;
    uint32_t index;
    char name[256];
    /* name runs from 12 to 268; this puts handle at 272. */
    uint32_t padding0;
    uint64_t handle;
    KvSettleHook settleHook;
    void* settleUser;
    uint32_t settleFullReset;
    uint32_t drawMode;
    uint32_t drawFlash;
    uint32_t padding1;
    void* textCallback;
    void* textUser;
} KvInstanceInfoRecord;

/* Both values are 64 bits wide so that they can hold an address, as the screenshot message's path
   does. */
typedef struct KvHostMessageRecord {
    uint32_t code;
    uint32_t padding;
    uint64_t first;
    uint64_t second;
} KvHostMessageRecord;

/* subOperation takes the DefinitionQueryOperation values. Numbers stand in the record; text and
   bytes are pointers to memory outside it. */
typedef struct KvDefinitionQuery {
    uint32_t subOperation;
    uint32_t padding0;
    uint32_t count;
    uint32_t index;
    int32_t value;
    uint32_t padding1;
    char* text;
    uint8_t* bytes;
} KvDefinitionQuery;

typedef struct KvExtension27Record {
    uint32_t words[4];
    uint32_t byAddress;
    uint32_t flag;
    uint32_t result;
    uint32_t last;
} KvExtension27Record;

typedef struct KvExtension32Record {
    uint8_t answer;
    uint8_t padding[3];
    uint32_t first;
    uint32_t second;
} KvExtension32Record;

/* Opcodes 9 and 13: one record per parameter, 4392 and 4396 bytes. Both hold the kind word
   (0 float, 1 bool, 2 enum) at the same place; the range (minimum, maximum, default, as floats)
   comes 4 bytes later in an element record, whose automatable index stands before it. */
enum { kParameterInfoBytes = 4392, kElementParameterInfoBytes = 4396 };
/* The element record's range sits 4 bytes later, at 4376 against 4372, just as its total is 4
   bytes larger. Three floats take 12 bytes, so both layouts have 8 bytes left behind the range. */
enum { kParameterInfoKindOffset = 4352, kParameterInfoRangeOffset = 4372, kElementParameterInfoRangeOffset = 4376 };

/* count must equal the answer of the matching count opcode, and records must have room for that
   many entries of the opcode's size. */
typedef struct KvParameterInfoRequest {
    uint32_t count;
    uint32_t padding;
    void* records;
} KvParameterInfoRequest;

/* Opcodes 10, 11, 14 and 15. */
typedef struct KvParameterValue {
    /* For opcodes 10 and 11 this counts within the parameter set, for 14 and 15 within the element
       list, so one number can name two different parameters. */
    uint32_t index;
    float value;
} KvParameterValue;

/* Host opcode 1, index 1. */
enum { kGestureBegin = 0, kGestureChanged = 1, kGestureEnd = 2 };

/* index counts within the parameter set, as for opcodes 10 and 11. A host must accept a Changed
   that no Begin came before. */
typedef struct KvParameterGesture {
    int32_t kind;
    uint32_t index;
    float value;
} KvParameterGesture;

/* Host opcodes the instance sends. */
enum {
    /* These go from the instance to the host and have their own numbering: 1 is kHostParameter
       here but kOpcodeCreate in the other direction. */
    kHostParameter = 1,
    kHostLatency = 2,
    kHostCall3 = 3,
    kHostLeaveUI = 4,
    kHostEnterUI = 5,
    kHostCanResize = 10,
    kHostResize = 11,
    kHostCall14 = 14,
    kHostStart = 15,
    kHostDSPSeconds = 16,
    kHostUISeconds = 17,
    kHostMessage = 18
};

/* Host message (opcode 38, side 1) asking the open editor for a PNG of itself: first the
   address of a UTF-8 path, second its length in bytes (1-4095). */
#define KV_EDITOR_SCREENSHOT_MESSAGE 0x56534B01u

/* A field that is moved, resized or removed stops the build at one of these checks, instead of
   letting the library and a host read the same bytes differently. */
KV_RECORD_ASSERT(sizeof(KvHostRecord) == 1028, "host record");
KV_RECORD_ASSERT(sizeof(KvCreationRecord) == 3120, "creation record");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, hostReference) == 8, "creation: reference");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, hostText) == 16, "creation: host text");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, host) == 2064, "creation: options");
/* 2064 + 1024: the options text lies between the start of the nested record and its format code. */
KV_RECORD_ASSERT(offsetof(KvCreationRecord, host.formatCode) == 3088, "creation: format");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, instanceSlot) == 3096, "creation: slot");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, sampleRate) == 3104, "creation: rate");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, channelFormat) == 3108, "creation: channel format");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, reserved) == 3112, "creation: reserved");
KV_RECORD_ASSERT(offsetof(KvCreationRecord, diagnostic) == 3116, "creation: diagnostic");
KV_RECORD_ASSERT(sizeof(KvInfoRequest) == 1040 && offsetof(KvInfoRequest, info) == 1032, "opcode 0 argument");
KV_RECORD_ASSERT(sizeof(KvTransport) == 136, "transport");
KV_RECORD_ASSERT(offsetof(KvTransport, position) == 24 && offsetof(KvTransport, valueA) == 40, "transport 24/40");
KV_RECORD_ASSERT(offsetof(KvTransport, valueB) == 56 && offsetof(KvTransport, valueD) == 80, "transport 56/80");
KV_RECORD_ASSERT(offsetof(KvTransport, valueBValid) == 88 && offsetof(KvTransport, flagE) == 104, "transport 88/104");
KV_RECORD_ASSERT(offsetof(KvTransport, valueF) == 112 && offsetof(KvTransport, valueGValid) == 132,
                 "transport 112/132");
KV_RECORD_ASSERT(sizeof(KvBlockRecord) == 296, "block record");
KV_RECORD_ASSERT(offsetof(KvBlockRecord, channels) == 8 && offsetof(KvBlockRecord, transport) == 16, "block 8/16");
KV_RECORD_ASSERT(offsetof(KvBlockRecord, beginData) == 32 && offsetof(KvBlockRecord, auxChannels) == 96, "block 32/96");
KV_RECORD_ASSERT(offsetof(KvBlockRecord, hostBlockFlag) == 288 && offsetof(KvBlockRecord, offline) == 292,
                 "block flags");
KV_RECORD_ASSERT(sizeof(KvMIDIRecord) == 24, "MIDI record");
KV_RECORD_ASSERT(sizeof(KvStateRecord) == 32, "state record");
KV_RECORD_ASSERT(offsetof(KvStateRecord, failed) == 4 && offsetof(KvStateRecord, size) == 8, "state 4/8");
KV_RECORD_ASSERT(offsetof(KvStateRecord, data) == 16 && offsetof(KvStateRecord, tolerance) == 24, "state 16/24");
KV_RECORD_ASSERT(offsetof(KvStateRecord, match) == 28, "state match");
/* Four pointers and two words: 4 * 8 + 2 * 4 = 40. With 4-byte pointers this would be 24, so a
   32-bit build fails here. */
KV_RECORD_ASSERT(sizeof(KvDiagnosticRecord) == 40, "diagnostic record");
KV_RECORD_ASSERT(sizeof(KvEditorRecord) == 96, "editor record");
KV_RECORD_ASSERT(offsetof(KvEditorRecord, hostWidth) == 24 && offsetof(KvEditorRecord, nativeWindow) == 80, "editor");
KV_RECORD_ASSERT(sizeof(KvInstanceInfoRecord) == 328 && offsetof(KvInstanceInfoRecord, handle) == 272, "info 37");
KV_RECORD_ASSERT(offsetof(KvInstanceInfoRecord, settleHook) == 280, "info 37 hook");
KV_RECORD_ASSERT(sizeof(KvHostMessageRecord) == 24, "host message");
KV_RECORD_ASSERT(sizeof(KvDefinitionQuery) == 40 && offsetof(KvDefinitionQuery, text) == 24, "definition query");

KV_RECORD_ASSERT(sizeof(KvParameterInfoRequest) == 16 && offsetof(KvParameterInfoRequest, records) == 8,
                 "parameter information request");
KV_RECORD_ASSERT(sizeof(KvParameterValue) == 8 && offsetof(KvParameterValue, value) == 4, "parameter value");
KV_RECORD_ASSERT(sizeof(KvParameterGesture) == 12 && offsetof(KvParameterGesture, value) == 8, "gesture");

#undef KV_RECORD_ASSERT

#ifdef __cplusplus
}
#endif

#endif
