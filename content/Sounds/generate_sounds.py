#!/usr/bin/env python3
"""Writes the placeholder sound effects next to this file, until real sounds exist.

menu_open.wav (0), menu_close.wav (1), level_up.wav (2), bag_receive.wav (3), item_get.wav (4):
short sine chirps and arpeggios, 22,050 Hz, 16-bit mono, with a quick fade in and out so that
they do not click.
"""
import math
import os
import struct
import wave

RATE = 22050


def tone(freqs, seconds, volume=0.35):
    """Notes of equal length one after the other; a frequency pair glides from one to the other."""
    samples = []
    per = seconds / len(freqs)
    for f in freqs:
        f0, f1 = (f, f) if not isinstance(f, tuple) else f
        n = int(per * RATE)
        phase = 0.0
        for i in range(n):
            t = i / n
            freq = f0 + (f1 - f0) * t
            phase += 2 * math.pi * freq / RATE
            fade = min(1.0, i / (0.005 * RATE), (n - i) / (0.02 * RATE))
            samples.append(volume * fade * math.sin(phase))
    return samples


SOUNDS = {
    "menu_open": tone([(520, 780)], 0.25),
    "menu_close": tone([(780, 520)], 0.25),
    "level_up": tone([523, 659, 784, 1047], 1.2),
    "bag_receive": tone([659, 880, 1175], 0.8),
    "item_get": tone([(880, 1320)], 0.3),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, samples in SOUNDS.items():
        with wave.open(os.path.join(here, name + ".wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


if __name__ == "__main__":
    main()
