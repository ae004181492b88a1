#!/usr/bin/env python3
"""Writes the demo scene into a folder: a 3 s stereo 44.1 kHz 24-bit sample (decaying partials
from 200 to 2000 Hz, a noise burst above 6 kHz), the selection that keeps 0-2.5 s and
80-4000 Hz, and a four-note score on the 32-frame grid. The same files every time."""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 44100
FRAMES = 3 * RATE
SELECTION = "0,2.5,80,4000"
SCORE = """# Four notes over the selected part of the sample (root 48); frames on the 32-frame grid.
0f on 48 100
22016f on 55 90
44032f on 60 100
66048f on 64 110
88064f off 48
99072f off 55
110080f off 60
121088f off 64
end 143360f
"""


def highpass(x, hz):
    """Two passes of a second-order Butterworth high-pass."""
    w = 2 * math.pi * hz / RATE
    alpha = math.sin(w) / math.sqrt(2)
    cw = math.cos(w)
    a0 = 1 + alpha
    b = [(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0]
    a = [-2 * cw / a0, (1 - alpha) / a0]
    for _ in range(2):
        y, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
        for v in x:
            out = b[0] * v + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2
            x2, x1, y2, y1 = x1, v, y1, out
            y.append(out)
        x = y
    return x


def channel(seed, detune):
    noise_rng = random.Random(seed)
    burst_start, burst_end = int(0.8 * RATE), int(1.1 * RATE)
    noise = highpass([noise_rng.uniform(-1, 1) for _ in range(burst_end - burst_start)], 6000.0)
    out = []
    partials = [(200.0 * k * detune, 0.5 / k, 0.4 + 1.2 / k) for k in range(1, 11)]
    for n in range(FRAMES):
        t = n / RATE
        v = sum(amp * math.exp(-t / decay) * math.sin(2 * math.pi * hz * t) for hz, amp, decay in partials)
        if burst_start <= n < burst_end:
            v += 0.25 * noise[n - burst_start]
        out.append(v)
    return out


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "build/demo")
    folder.mkdir(parents=True, exist_ok=True)
    left, right = channel(1, 1.0), channel(2, 1.003)
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 0.89 / peak  # about -1 dBFS
    data = bytearray()
    for l, r in zip(left, right):
        for v in (l, r):
            data += struct.pack("<i", int(round(v * scale * 8388607)))[:3]
    with wave.open(str(folder / "vesk-demo-sample.wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(3)
        w.setframerate(RATE)
        w.writeframes(bytes(data))
    (folder / "vesk-demo.selection").write_text(SELECTION + "\n")
    (folder / "vesk-demo.score").write_text(SCORE)


if __name__ == "__main__":
    main()
