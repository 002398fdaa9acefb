#!/usr/bin/python3
"""Synthesises the game's sounds through libsndfile (python3-soundfile).

Short effects are built from tones, chirps and noise shaped by envelopes and
written as 16-bit mono WAV files under data/Sound/; the music loop is written
as Ogg Vorbis under data/Music/. A few effects are taken from
sound-theme-freedesktop and only converted.

Everything is seeded, and the Ogg stream's serial number (which libsndfile
picks from the clock) is set to a fixed value afterwards, so two runs give
the same bytes.

Usage: make-sounds.py [--sources FILE]
With --sources, each packaged file used is appended to FILE as a line
"package|path|licence|what it became".
"""

import argparse
import os
import struct

import numpy as np
import soundfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The output folder: data/ unless make-data.sh names another.
DATA = os.environ.get("QB_DATA_DIR") or os.path.join(ROOT, "data")
RATE = 44100
OGG_SERIAL = 0x51424D55
FREEDESKTOP = "/usr/share/sounds/freedesktop/stereo/"


def seconds(duration):
    return np.arange(int(round(duration * RATE))) / RATE


def tone(freq, duration, wave="sine"):
    t = seconds(duration)
    phase = 2 * np.pi * freq * t
    if wave == "sine":
        return np.sin(phase)
    if wave == "triangle":
        return 2 / np.pi * np.arcsin(np.sin(phase))
    if wave == "square":
        return np.sign(np.sin(phase)) * 0.6
    raise ValueError(wave)


def chirp(start, end, duration, wave="sine"):
    """A glide from start to end Hz, exponential so it sounds even."""
    t = seconds(duration)
    if start == end:
        return tone(start, duration, wave)
    k = np.log(end / start) / duration
    phase = 2 * np.pi * start * (np.exp(k * t) - 1) / k
    if wave == "triangle":
        return 2 / np.pi * np.arcsin(np.sin(phase))
    return np.sin(phase)


def noise(duration, seed):
    return np.random.default_rng(seed).uniform(-1.0, 1.0, len(seconds(duration)))


def lowpass(signal, cutoff):
    """One-pole low-pass filter; enough to soften noise into wind or thuds."""
    a = np.exp(-2 * np.pi * cutoff / RATE)
    out = np.empty_like(signal)
    y = 0.0
    for i, x in enumerate(signal):
        y = (1 - a) * x + a * y
        out[i] = y
    return out


def envelope(length, attack, decay, sustain=0.0, release=0.0):
    """Attack-decay-sustain-release shape over `length` samples (times in s)."""
    env = np.full(length, sustain, dtype=np.float64)
    a = min(length, int(attack * RATE))
    d = min(length - a, int(decay * RATE))
    r = min(length - a - d, int(release * RATE))
    if a:
        env[:a] = np.linspace(0, 1, a, endpoint=False)
    if d:
        env[a:a + d] = np.linspace(1, sustain, d, endpoint=False)
    if r:
        env[length - r:] = np.linspace(sustain, 0, r)
    elif sustain:
        env[-1] = 0
    return env


def shaped(signal, attack, decay, sustain=0.0, release=0.0):
    return signal * envelope(len(signal), attack, decay, sustain, release)


def sequence(*parts, gap=0.0):
    pieces = []
    for part in parts:
        pieces.append(part)
        if gap:
            pieces.append(np.zeros(int(gap * RATE)))
    return np.concatenate(pieces)


def mix(*signals):
    out = np.zeros(max(len(s) for s in signals))
    for s in signals:
        out[:len(s)] += s
    return out


def normalised(signal, peak):
    top = np.max(np.abs(signal))
    return signal * (peak / top) if top > 0 else signal


def bell(freq, duration):
    # A few inharmonic partials decaying at different speeds.
    parts = [(1.0, 1.0, 1.0), (2.76, 0.5, 1.6), (5.40, 0.25, 2.4), (8.93, 0.12, 3.5)]
    t = seconds(duration)
    out = np.zeros(len(t))
    for ratio, level, speed in parts:
        out += level * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-speed * 4 * t / duration)
    return shaped(out, 0.002, 0.0, 1.0, 0.01)


def effects():
    """Name -> samples (-1..1) of every synthesised effect."""
    fx = {}
    fx["MouseOver"] = normalised(shaped(chirp(1800, 2600, 0.05), 0.004, 0.046), 0.35)
    fx["OnButtonPress"] = normalised(mix(shaped(tone(660, 0.09, "triangle"), 0.003, 0.087),
                                         shaped(lowpass(noise(0.04, 2), 3000), 0.001, 0.039)), 0.6)
    fx["BtnPress"] = normalised(sequence(shaped(tone(520, 0.06, "triangle"), 0.003, 0.057),
                                         shaped(tone(780, 0.09, "triangle"), 0.003, 0.087)), 0.55)
    sparkle = [shaped(tone(f, 0.12), 0.005, 0.115) for f in (1320, 1568, 1976, 2637)]
    fx["hint"] = normalised(mix(shaped(chirp(400, 1600, 0.7, "triangle"), 0.15, 0.55),
                                np.concatenate([np.zeros(int(0.25 * RATE)), sequence(*sparkle)])), 0.6)
    fx["OnComicsStart"] = normalised(mix(bell(523.25, 1.2),
                                         np.concatenate([np.zeros(int(0.18 * RATE)), bell(659.25, 1.0)]),
                                         np.concatenate([np.zeros(int(0.36 * RATE)), bell(783.99, 0.85)])), 0.6)
    fx["OnCharAppear"] = normalised(mix(shaped(chirp(200, 900, 0.35), 0.05, 0.30),
                                        shaped(lowpass(noise(0.35, 3), 1500), 0.15, 0.20) * 0.6), 0.55)
    fx["OnCharCame"] = normalised(mix(shaped(lowpass(noise(0.18, 4), 400), 0.002, 0.178),
                                      shaped(chirp(180, 90, 0.18), 0.002, 0.178)), 0.7)
    fx["ObjectFound"] = normalised(sequence(*(shaped(tone(f, 0.09, "triangle"), 0.004, 0.086)
                                             for f in (784, 988, 1175, 1568))), 0.55)
    fx["WrongClick"] = normalised(shaped(chirp(300, 180, 0.22, "triangle"), 0.005, 0.215), 0.5)
    fx["ChestOpen"] = normalised(mix(shaped(chirp(90, 260, 0.6, "triangle"), 0.02, 0.58),
                                     shaped(lowpass(noise(0.6, 5), 700), 0.01, 0.59) * 0.8), 0.6)
    fx["ToolPick"] = normalised(sequence(shaped(tone(880, 0.05), 0.002, 0.048),
                                         shaped(tone(1320, 0.08), 0.002, 0.078)), 0.5)
    fx["Door"] = normalised(mix(shaped(lowpass(noise(0.5, 6), 250), 0.005, 0.495),
                                shaped(chirp(120, 60, 0.5), 0.005, 0.495)), 0.7)
    # Wind for the ambient loop: its ends meet, so repeating it does not click.
    wind = lowpass(noise(4.0, 7), 500) * (0.6 + 0.4 * np.sin(2 * np.pi * 0.5 * seconds(4.0)))
    fade = int(0.2 * RATE)
    wind[:fade] *= np.linspace(0, 1, fade)
    wind[-fade:] *= np.linspace(1, 0, fade)
    fx["Wind"] = normalised(wind, 0.4)
    return fx


# Effects with no high notes, kept at half the rate to keep data/ small.
LOW_RATE = {"Wind", "Door"}

# Effects taken from sound-theme-freedesktop: name, file, licence.
PACKAGED = [
    ("LevelComplete", "complete.oga", "CC-BY-3.0 (Dr. Richard Boulanger et al)"),
]

NOTES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note_freq(name):
    """'A4' -> 440 Hz, 'C5' -> 523.25 Hz."""
    return 440.0 * 2 ** ((NOTES[name[0]] + 12 * (int(name[1:]) - 4)) / 12)


def add_wrapped(out, start, signal):
    index = (start + np.arange(len(signal))) % len(out)
    np.add.at(out, index, signal)


def music_loop():
    """A calm 16-bar loop in A minor: a soft pad, a bass and a plucked tune.

    A note that rings past the end wraps round to the start, so the loop
    repeats without a seam.
    """
    beat = 0.5
    bars = [("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
            ("C3", ["G3", "C4", "E4"]), ("G2", ["G3", "B3", "D4"])] * 2
    tune = ["E5", "D5", "C5", "B4", "C5", "A4", "C5", "E5",
            "F5", "E5", "D5", "C5", "A4", "C5", "D5", "E5",
            "G5", "E5", "D5", "C5", "E5", "D5", "C5", "G4",
            "B4", "D5", "G5", "D5", "B4", "G4", "A4", "B4",
            "E5", "C5", "A4", "C5", "E5", "A5", "G5", "E5",
            "F5", "C5", "A4", "C5", "F5", "E5", "D5", "C5",
            "E5", "G5", "E5", "C5", "D5", "E5", "D5", "C5",
            "B4", "G4", "B4", "D5", "C5", "B4", "A4", "E4"]
    bar = 4 * beat
    total = int(round(len(bars) * bar * RATE))
    out = np.zeros(total)
    for i, (root, chord) in enumerate(bars):
        start = int(round(i * bar * RATE))
        pad = sum(tone(note_freq(n), bar, "triangle") for n in chord) / 3
        add_wrapped(out, start, 0.35 * shaped(pad, 0.3, 0.4, 0.8, 0.4))
        for b in range(4):
            s = start + int(round(b * beat * RATE))
            bass = shaped(tone(note_freq(root), beat), 0.01, 0.45, 0.0)
            add_wrapped(out, s, 0.4 * bass)
    for i, name in enumerate(tune):
        s = int(round(i * beat / 2 * RATE))
        pluck = shaped(mix(tone(note_freq(name), beat * 0.9),
                           0.3 * tone(2 * note_freq(name), beat * 0.9)), 0.005, 0.44, 0.0)
        add_wrapped(out, s, 0.3 * pluck)
    return normalised(out, 0.7)


def fix_ogg_serial(path, serial):
    """Gives every Ogg page the same stream serial and recomputes its CRC."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    pos = 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS":
            raise ValueError("%s: no Ogg page at %d" % (path, pos))
        segments = data[pos + 26]
        body = sum(data[pos + 27:pos + 27 + segments])
        end = pos + 27 + segments + body
        struct.pack_into("<I", data, pos + 14, serial)
        struct.pack_into("<I", data, pos + 22, 0)
        struct.pack_into("<I", data, pos + 22, ogg_crc(data[pos:end]))
        pos = end
    with open(path, "wb") as f:
        f.write(data)


def _ogg_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


OGG_TABLE = _ogg_table()


def ogg_crc(page):
    crc = 0
    for byte in page:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ OGG_TABLE[((crc >> 24) & 0xFF) ^ byte]
    return crc


def write_wav(name, samples, rate=RATE):
    path = os.path.join(DATA, "Sound", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    soundfile.write(path, np.clip(samples, -1, 1), rate, subtype="PCM_16", format="WAV")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources")
    args = parser.parse_args()

    for name, samples in effects().items():
        if name in LOW_RATE:
            # Already filtered far below 11 kHz: half the rate loses nothing.
            write_wav(name, samples[::2], RATE // 2)
        else:
            write_wav(name, samples)

    sources = []
    for name, file, licence in PACKAGED:
        path = FREEDESKTOP + file
        samples, rate = soundfile.read(path, dtype="float64", always_2d=True)
        mono = samples.mean(axis=1)
        if rate != RATE:
            raise ValueError("%s: unexpected rate %d" % (path, rate))
        write_wav(name, mono)
        sources.append("sound-theme-freedesktop|%s|%s|data/Sound/%s.wav" % (path, licence, name))

    music = os.path.join(DATA, "Music", "Theme.ogg")
    os.makedirs(os.path.dirname(music), exist_ok=True)
    soundfile.write(music, music_loop(), RATE, format="OGG", subtype="VORBIS")
    fix_ogg_serial(music, OGG_SERIAL)

    if args.sources:
        with open(args.sources, "a") as out:
            out.write("".join(line + "\n" for line in sources))


if __name__ == "__main__":
    main()
