#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>

// Film and video timecode of sample positions at a frame rate, with or without 29.97 drop-frame
// numbering (a ten-minute block of 17982 frames; minutes not a multiple of 10 skip the labels 0
// and 1 of their first second).
struct Timecode {
    unsigned hours = 0; // not wrapped at 24
    unsigned minutes = 0;
    unsigned seconds = 0;
    float frames = 0.0f; // the frame within the second, fraction included
};

Timecode PositionToTimecode(double position, double sampleRate, float frameRate, bool drop);
double TimecodeToPosition(const Timecode& timecode, double sampleRate, float frameRate, bool drop);
// Frames 0, or 2 in a drop-frame minute's first second.
Timecode SecondsToTimecode(uint64_t seconds, bool drop);
// Moves by at most one frame either way, carrying into the seconds.
Timecode StepTimecode(const Timecode& timecode, float step, double sampleRate, float frameRate, bool drop);
// "hh:mm:ss:ff", ';' before the frames with drop-frame; negative frames show 0.
String FormatTimecode(const Timecode& timecode, int decimals, bool drop);
