#!/usr/bin/env python3
"""Synthesises the game's sound effects and its background music, content/Sounds/*.wav.

Re-run after changing a recipe below (Python 3, standard library only):

    python3 content/Sounds/generate_sounds.py            # rewrites the committed sounds
    python3 content/Sounds/generate_sounds.py --out DIR  # writes them into DIR instead

and commit the changed WAV files with this file; a test regenerates them into a temporary folder
and compares them byte for byte, so the sounds and their recipes cannot drift apart.

The effects, by the number the game plays them under (field/SoundManager.h):

    0 menu_open    two wooden marimba notes going up, on a breath of air
    1 menu_close   the same going down, lower and softer
    2 level_up     a little fanfare: a quick rising arpeggio into a ringing chord, with sparkles
    3 bag_receive  a cascade of glassy chimes up the pentatonic scale over a soft bag "bloop"
    4 item_get     a bubbly "plip" rising into a bright pluck (an item taken by a tap)
    5 tree_shake   a wooden knock and the rustle of shaken leaves
    6 gacha_play   the lottery machine: a crank's ratchet, the capsule rattling down, a "ding-ding"
    7 button_tap   a soft, short tick for small buttons
    8 bag_pick     a small falling "blop" (the character picks an item into the bag)

All effects are 44,100 Hz 16-bit mono, peak-normalised to between -14 and -18 dBFS (the busier
ones louder), start from silence and fade to silence, so that they never click or clip.

bgm_field.wav is the field's background loop: 40 s (16 bars at 96 beats a minute, exactly
882,000 samples at 22,050 Hz 16-bit mono) of a music-box melody on the C major pentatonic scale
with soft echoes, over warm pad chords and a round bass (C, Am, F, G6, C, Em7, F, G). Every
voice that rings past the loop's end is wrapped round to its start, and the reverb runs round the
loop twice, so the last sample leads into the first as any two neighbours do: the loop has no
seam. It is peak-normalised to -16 dBFS.

Output is deterministic: no clock, noise from a fixed linear congruential generator, and the
WAV files carry no metadata.
"""
import argparse
import array
import math
import os
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
SE_RATE = 44100
MUSIC_RATE = 22050
TWO_PI = 2 * math.pi


# ---------------------------------------------------------------------------------------------
# Building blocks. A signal is a list of floats; times are seconds, frequencies hertz.


class Noise:
    """White noise in [-1, 1) from a 32-bit linear congruential generator (fixed, unlike random's)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0

    def signal(self, n):
        return [self.next() for _ in range(n)]


def note(name):
    """'C5' or 'F#3' to hertz (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def silence(seconds, rate):
    return [0.0] * int(round(seconds * rate))


def mix(into, sig, at, rate, gain=1.0, wrap=False):
    """Adds `sig` at `at` seconds; with `wrap`, what runs past the end comes round to the start."""
    start = int(round(at * rate))
    n = len(into)
    if wrap:
        for i, v in enumerate(sig):
            into[(start + i) % n] += gain * v
    else:
        for i in range(max(0, -start), min(len(sig), n - start)):
            into[start + i] += gain * sig[i]


def partials(freq, seconds, rate, parts, attack=0.002):
    """A struck tone: sines at freq × ratio, each with its own amplitude and decay time (1/e),
    after a raised-cosine attack. Sines by the two-term recurrence, decays by a running factor."""
    n = int(round(seconds * rate))
    out = [0.0] * n
    for ratio, amp, decay in parts:
        f = freq * ratio
        if f >= rate * 0.45:
            continue  # above what the rate can carry cleanly
        w = TWO_PI * f / rate
        c = 2 * math.cos(w)
        y1, y2 = math.sin(-w), math.sin(-2 * w)
        k = math.exp(-1.0 / (decay * rate))
        e = amp
        for i in range(n):
            y = c * y1 - y2
            y2 = y1
            y1 = y
            out[i] += e * y
            e *= k
    shape_attack(out, attack, rate)
    return out


def shape_attack(sig, attack, rate):
    na = max(1, int(attack * rate))
    for i in range(min(na, len(sig))):
        sig[i] *= 0.5 - 0.5 * math.cos(math.pi * i / na)
    return sig


def glide(f0, f1, seconds, rate, attack, decay, harmonics=((1, 1.0),)):
    """A sine whose pitch slides exponentially from f0 to f1 over `seconds`, struck and decaying:
    the bubbly pops."""
    n = int(round(seconds * rate))
    out = [0.0] * n
    phase = 0.0
    ratio = f1 / f0
    for i in range(n):
        t = i / rate
        f = f0 * ratio ** min(t / seconds, 1.0)
        phase += TWO_PI * f / rate
        env = math.exp(-t / decay)
        out[i] = env * sum(a * math.sin(h * phase) for h, a in harmonics)
    return shape_attack(out, attack, rate)


def fm_bell(freq, seconds, rate, ratio=3.5, index=2.0, decay=0.5, index_decay=0.15, attack=0.001):
    """Two-operator FM: the modulation index fades faster than the tone, so a bright strike
    mellows into a pure ring."""
    n = int(round(seconds * rate))
    out = [0.0] * n
    wc = TWO_PI * freq / rate
    wm = wc * ratio
    for i in range(n):
        t = i / rate
        out[i] = math.exp(-t / decay) * math.sin(wc * i + index * math.exp(-t / index_decay) * math.sin(wm * i))
    return shape_attack(out, attack, rate)


def marimba(freq, seconds, rate, decay=0.35):
    # A bar's partials: the fundamental, the tuned fourth harmonic and a short inharmonic knock.
    return partials(freq, seconds, rate, [(1, 1.0, decay), (4.0, 0.22, decay * 0.22), (9.87, 0.06, 0.012)], 0.0015)


def music_box(freq, seconds, rate):
    # A tine: a long fundamental over short, slightly stretched upper partials.
    return partials(freq, seconds, rate, [(1, 1.0, 1.1), (2.005, 0.18, 0.5), (5.4, 0.1, 0.09), (8.93, 0.04, 0.035)], 0.002)


def pluck(freq, seconds, rate, decay=0.25, brightness=1.3):
    # Harmonics softer and shorter the higher they are: a harp or kalimba string.
    parts = [(k, 1.0 / k ** brightness, decay / k ** 0.7) for k in range(1, 7)]
    return partials(freq, seconds, rate, parts, 0.002)


def lowpass(sig, cutoff, rate, poles=1):
    """One-pole low-pass filters in series (6 dB an octave each)."""
    a = 1 - math.exp(-TWO_PI * cutoff / rate)
    for _ in range(poles):
        y = 0.0
        out = []
        append = out.append
        for x in sig:
            y += a * (x - y)
            append(y)
        sig = out
    return sig


def bandpass(sig, centre, q, rate):
    """A biquad band-pass with 0 dB at its centre."""
    w = TWO_PI * centre / rate
    alpha = math.sin(w) / (2 * q)
    a0 = 1 + alpha
    b0, b2 = alpha / a0, -alpha / a0
    a1, a2 = -2 * math.cos(w) / a0, (1 - alpha) / a0
    x1 = x2 = y1 = y2 = 0.0
    out = []
    append = out.append
    for x in sig:
        y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, x
        y2, y1 = y1, y
        append(y)
    return out


def envelope(sig, rate, points):
    """Multiplies by a piecewise-linear envelope through (seconds, level) points; 0 after the last."""
    out = list(sig)
    for i in range(len(out)):
        t = i / rate
        level = 0.0
        for (t0, l0), (t1, l1) in zip(points, points[1:]):
            if t0 <= t < t1:
                level = l0 + (l1 - l0) * (t - t0) / (t1 - t0)
                break
        out[i] *= level
    return out


def burst(noise, seconds, rate, decay, attack=0.0005):
    """A noise grain: struck, decaying."""
    n = int(round(seconds * rate))
    out = [noise.next() * math.exp(-i / (decay * rate)) for i in range(n)]
    return shape_attack(out, attack, rate)


def finish(sig, rate, peak_db, cutoff=9000):
    """The common end of every effect: a gentle low-pass, fades to silence at both ends, and the
    peak set to `peak_db` dBFS."""
    sig = lowpass(sig, cutoff, rate)
    fade_in, fade_out = int(0.001 * rate), int(0.012 * rate)
    for i in range(fade_in):
        sig[i] *= i / fade_in
    for i in range(fade_out):
        sig[-1 - i] *= i / fade_out
    return normalise(sig, peak_db)


def normalise(sig, peak_db):
    peak = max(abs(v) for v in sig)
    gain = 10 ** (peak_db / 20) / peak
    return [v * gain for v in sig]


# ---------------------------------------------------------------------------------------------
# The effects.


def menu_open():
    r = SE_RATE
    out = silence(0.34, r)
    mix(out, marimba(note("C5"), 0.3, r), 0.0, r, 0.8)
    mix(out, marimba(note("G5"), 0.27, r), 0.07, r, 1.0)
    air = bandpass(Noise(11).signal(int(0.3 * r)), 2000, 0.8, r)
    mix(out, envelope(air, r, [(0, 0), (0.12, 0.12), (0.3, 0)]), 0.0, r)
    return finish(out, r, -15)


def menu_close():
    r = SE_RATE
    out = silence(0.34, r)
    mix(out, marimba(note("G4"), 0.3, r), 0.0, r, 0.9)
    mix(out, marimba(note("C4"), 0.27, r), 0.07, r, 1.0)
    air = bandpass(Noise(12).signal(int(0.3 * r)), 1200, 0.8, r)
    mix(out, envelope(air, r, [(0, 0.12), (0.02, 0.12), (0.22, 0)]), 0.0, r)
    return finish(out, r, -16, cutoff=6000)


def level_up():
    r = SE_RATE
    out = silence(1.7, r)
    for i, name in enumerate(["C5", "E5", "G5"]):
        mix(out, pluck(note(name), 0.5, r, decay=0.3), 0.09 * i, r, 0.55)
    for name in ["C5", "C6", "E6", "G6"]:
        mix(out, music_box(note(name), 1.4, r), 0.3, r, 0.35)
    mix(out, fm_bell(note("C7"), 1.2, r, ratio=3.5, index=1.2, decay=0.45), 0.3, r, 0.15)
    swell = partials(note("C4"), 1.3, r, [(1, 1.0, 0.7), (1.5, 0.6, 0.6), (2, 0.3, 0.5)], attack=0.12)
    mix(out, swell, 0.22, r, 0.25)
    for t, name in [(0.42, "G6"), (0.55, "E7"), (0.66, "A6"), (0.8, "C7"), (0.93, "D7"), (1.08, "G7")]:
        mix(out, fm_bell(note(name), 0.4, r, ratio=2.0, index=0.8, decay=0.12), t, r, 0.12)
    return finish(out, r, -14.5)


def bag_receive():
    r = SE_RATE
    out = silence(1.05, r)
    mix(out, glide(220, 330, 0.18, r, 0.004, 0.08, ((1, 1.0), (2, 0.25))), 0.0, r, 0.7)
    for i, name in enumerate(["G5", "A5", "C6", "D6", "E6", "G6", "A6", "C7"]):
        chime = fm_bell(note(name), 0.6, r, ratio=3.0, index=1.1, decay=0.22, index_decay=0.05)
        mix(out, chime, 0.05 + 0.045 * i, r, 0.35 * (1 - 0.05 * i))
    return finish(out, r, -15)


def item_get():
    r = SE_RATE
    out = silence(0.3, r)
    mix(out, glide(700, 1500, 0.05, r, 0.002, 0.05, ((1, 1.0), (2, 0.15))), 0.0, r, 1.0)
    mix(out, pluck(note("E6"), 0.25, r, decay=0.12), 0.03, r, 0.5)
    return finish(out, r, -16)


def tree_shake():
    r = SE_RATE
    out = silence(0.65, r)
    mix(out, partials(170, 0.25, r, [(1, 1.0, 0.09), (2.76, 0.5, 0.04), (5.4, 0.15, 0.015)], 0.001), 0.0, r, 0.9)
    noise = Noise(5)
    leaves = [a + 0.6 * b for a, b in zip(bandpass(noise.signal(int(0.65 * r)), 3200, 0.9, r),
                                         bandpass(noise.signal(int(0.65 * r)), 5600, 1.2, r))]
    shakes = [0.0] * len(leaves)
    for t, level in [(0.02, 1.0), (0.11, 0.85), (0.19, 0.75), (0.28, 0.55), (0.38, 0.35), (0.47, 0.2)]:
        mix(shakes, [level * (1 - math.exp(-i / (0.008 * r))) * math.exp(-i / (0.045 * r)) for i in range(int(0.2 * r))], t, r)
    mix(out, [a * b for a, b in zip(leaves, shakes)], 0.0, r, 0.8)
    return finish(out, r, -17, cutoff=8000)


def gacha_play():
    r = SE_RATE
    out = silence(1.9, r)
    noise = Noise(7)
    for i in range(5):  # the crank's ratchet
        t = 0.09 * i
        mix(out, bandpass(burst(noise, 0.05, r, 0.004), 2300, 6, r), t, r, 1.6)
        mix(out, partials(420, 0.05, r, [(1, 1.0, 0.012)], 0.0005), t, r, 0.25)
    for t, level in [(0.52, 1.0), (0.64, 0.8), (0.73, 0.6), (0.8, 0.45), (0.85, 0.32), (0.89, 0.22)]:
        # The capsule drops and bounces: hollow plastic knocks, each nearer the last.
        mix(out, bandpass(burst(noise, 0.06, r, 0.006), 1300, 8, r), t, r, 1.8 * level)
        mix(out, partials(900, 0.08, r, [(1, 1.0, 0.025), (2.3, 0.4, 0.01)], 0.0005), t, r, 0.35 * level)
    mix(out, fm_bell(note("C6"), 0.9, r, ratio=3.5, index=1.8, decay=0.35), 1.0, r, 0.5)
    mix(out, fm_bell(note("G6"), 0.78, r, ratio=3.5, index=1.5, decay=0.3), 1.12, r, 0.42)
    return finish(out, r, -14.5)


def button_tap():
    r = SE_RATE
    out = silence(0.12, r)
    mix(out, partials(880, 0.1, r, [(1, 0.6, 0.02), (2, 0.5, 0.012)], 0.001), 0.0, r)
    mix(out, lowpass(burst(Noise(3), 0.02, r, 0.003), 3000, r), 0.0, r, 0.3)
    return finish(out, r, -18, cutoff=7000)


def bag_pick():
    r = SE_RATE
    out = silence(0.22, r)
    mix(out, glide(1000, 520, 0.07, r, 0.003, 0.05, ((1, 1.0), (2, 0.12))), 0.0, r)
    return finish(out, r, -18)


EFFECTS = [
    ("menu_open", menu_open),
    ("menu_close", menu_close),
    ("level_up", level_up),
    ("bag_receive", bag_receive),
    ("item_get", item_get),
    ("tree_shake", tree_shake),
    ("gacha_play", gacha_play),
    ("button_tap", button_tap),
    ("bag_pick", bag_pick),
]


# ---------------------------------------------------------------------------------------------
# The background loop.

BEAT = 60 / 96  # seconds
BAR = 4 * BEAT
EIGHTH = BEAT / 2
BARS = 16

# Two bars a chord: (bass root, pad voices).
CHORDS = [
    ("C2", ["C3", "G3", "E4"]),
    ("A1", ["A2", "E3", "C4", "G4"]),
    ("F2", ["F2", "C3", "A3", "E4"]),
    ("G2", ["G2", "D3", "B3", "E4"]),
    ("C2", ["C3", "G3", "E4", "D5"]),
    ("E2", ["E2", "B2", "G3", "D4"]),
    ("F2", ["F2", "C3", "A3", "E4"]),
    ("G2", ["G2", "D3", "B3", "D4"]),
]

# The melody, bar by bar: (eighth within the bar, note); the pentatonic C D E G A throughout.
MELODY = [
    [(0, "E5"), (2, "G5"), (4, "A5"), (6, "G5")],
    [(0, "E5"), (3, "D5"), (4, "C5")],
    [(0, "C6"), (2, "A5"), (4, "G5"), (6, "E5")],
    [(0, "G5"), (4, "E5"), (6, "D5")],
    [(0, "C5"), (2, "D5"), (4, "E5"), (6, "G5")],
    [(0, "A5"), (2, "G5"), (3, "A5"), (4, "C6")],
    [(0, "D6"), (2, "C6"), (4, "A5"), (6, "G5")],
    [(0, "A5"), (2, "G5"), (4, "D5")],
    [(0, "E6"), (2, "D6"), (4, "C6"), (6, "A5")],
    [(0, "G5"), (2, "E5"), (4, "G5"), (7, "C6")],
    [(0, "E6"), (2, "D6"), (4, "G5"), (6, "E5")],
    [(0, "G5"), (3, "E5"), (4, "D5")],
    [(0, "A5"), (2, "C6"), (4, "A5"), (6, "G5")],
    [(0, "E5"), (2, "G5"), (4, "A5"), (6, "C6")],
    [(0, "D6"), (2, "G5"), (4, "D6"), (5, "C6"), (6, "A5")],
    [(0, "G5"), (2, "A5"), (4, "D5")],
]


def pad_voice(freq, seconds, rate, attack, release):
    """Two sines a few cents apart (a slow beating) and a quiet octave, swelling in and out."""
    n = int(round(seconds * rate))
    out = [0.0] * n
    for ratio, amp in [(2 ** (-4 / 1200), 0.5), (2 ** (4 / 1200), 0.5), (2.0, 0.12)]:
        w = TWO_PI * freq * ratio / rate
        c = 2 * math.cos(w)
        y1, y2 = math.sin(-w), math.sin(-2 * w)
        for i in range(n):
            y = c * y1 - y2
            y2 = y1
            y1 = y
            out[i] += amp * y
    na, nr = int(attack * rate), int(release * rate)
    for i in range(n):
        level = 1.0
        if i < na:
            level = 0.5 - 0.5 * math.cos(math.pi * i / na)
        if i >= n - nr:
            level *= 0.5 + 0.5 * math.cos(math.pi * (i - (n - nr)) / nr)
        out[i] *= level
    return out


def loop_reverb(sig, rate):
    """A small room (three feedback combs into an all-pass) run twice round the loop, keeping the
    second lap, so that the tail of the end rings on into the start."""
    n = len(sig)
    wet = [0.0] * n
    for delay_s, feedback in [(0.0353, 0.72), (0.0367, 0.7), (0.0338, 0.74)]:
        d = int(delay_s * rate)
        line = [0.0] * d
        pos = 0
        for lap in range(2):
            for i in range(n):
                y = line[pos]
                line[pos] = sig[i] + feedback * y
                pos = pos + 1 if pos + 1 < d else 0
                if lap:
                    wet[i] += y
    d = int(0.0051 * rate)
    line = [0.0] * d
    pos = 0
    out = [0.0] * n
    g = 0.5
    for lap in range(2):
        for i in range(n):
            delayed = line[pos]
            v = wet[i] + g * delayed
            line[pos] = v
            pos = pos + 1 if pos + 1 < d else 0
            if lap:
                out[i] = delayed - g * v
    return out


def bgm_field():
    r = MUSIC_RATE
    n = int(round(BARS * BAR * r))
    out = [0.0] * n
    chord_seconds = 2 * BAR
    for k, (root, voices) in enumerate(CHORDS):
        start = k * chord_seconds
        pad = [0.0] * int(round((chord_seconds + 1.6) * r))
        for name in voices:
            mix(pad, pad_voice(note(name), chord_seconds + 1.6, r, attack=1.4, release=2.2), 0.0, r, 0.11)
        mix(out, lowpass(pad, 1400, r, poles=2), start, r, wrap=True)
        for bar in range(2):
            bass = partials(note(root), 2.4, r, [(1, 1.0, 0.9), (2, 0.35, 0.5), (3, 0.12, 0.3)], attack=0.03)
            mix(out, bass, start + bar * BAR, r, 0.22, wrap=True)
    melody = [0.0] * n
    for bar, notes in enumerate(MELODY):
        for eighth, name in notes:
            t = bar * BAR + eighth * EIGHTH
            tone = music_box(note(name), 2.6, r)
            mix(melody, tone, t, r, 0.3, wrap=True)
            mix(melody, tone, t + 3 * EIGHTH, r, 0.09, wrap=True)  # the echo, three eighths later
    mix(out, melody, 0.0, r)
    room = loop_reverb(out, r)
    out = [dry + 0.22 * wet for dry, wet in zip(out, room)]
    # The low-pass, too, runs a lap first so that it starts where the loop ends.
    a = 1 - math.exp(-TWO_PI * 4500 / r)
    y = 0.0
    for x in out:
        y += a * (x - y)
    smooth = []
    for x in out:
        y += a * (x - y)
        smooth.append(y)
    return normalise(smooth, -16)


# ---------------------------------------------------------------------------------------------


def write_wav(path, samples, rate):
    pcm = array.array("h", (max(-32767, min(32767, int(round(v * 32767)))) for v in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def main(argv):
    ap = argparse.ArgumentParser(description="Synthesises the game's sounds.")
    ap.add_argument("--out", default=HERE, help="folder for the .wav files")
    ap.add_argument("--only", nargs="*", help="make only these sounds (names without .wav)")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    recipes = EFFECTS + [("bgm_field", bgm_field)]
    for name, recipe in recipes:
        if args.only and name not in args.only:
            continue
        rate = MUSIC_RATE if name.startswith("bgm_") else SE_RATE
        write_wav(os.path.join(args.out, name + ".wav"), recipe(), rate)


if __name__ == "__main__":
    main(sys.argv[1:])
