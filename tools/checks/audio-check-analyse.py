#!/usr/bin/env python3
"""Measures a recording of the sound check (tools/checks/audio-check.sh).

  audio-check-analyse.py RECORDING.raw RATE [SERVER_LOG]

SERVER_LOG holds the sound server's debug log lines written while the
sequence played, where it reports every underrun.

The recording is raw float32 little-endian stereo at RATE, taken from the
sound server's monitor while audio_check played its sequence. The
first sound's onset marks the sequence's start; every other step sits at its
known offset from it. Prints one line per figure and exits with 1 when a
figure is out of bounds.
"""
import array
import math
import sys

AMPLITUDE = 0.5          # of every tone in the files
TRACK_VOLUME = 0.999     # every track is loaded at this volume
MUSIC_VOLUME = 0.8       # the manager's default
FADE_PER_SECOND = 0.2

# (name, start, end in seconds from the first sound, frequency, expected volume)
STEADY = [
    ("once", 0.1, 0.9, 440.0, TRACK_VOLUME),
    ("half_rate", 1.6, 2.4, 1000.0, 0.5 * TRACK_VOLUME),
    ("loop", 3.1, 4.9, 882.0, TRACK_VOLUME),
    ("music held", 9.8, 10.4, 330.0, MUSIC_VOLUME * TRACK_VOLUME),
]
MUSIC_START, MUSIC_STOP = 5.5, 10.5
SILENT = [("after once", 1.1, 1.4), ("after StopSound", 5.15, 5.45), ("after the music", 15.0, 15.4)]


def read(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    return samples[0::2], samples[1::2]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def zero_crossing_frequency(x, rate):
    """Rising zero crossings per second, refined to fractions of a frame."""
    times = []
    for i in range(1, len(x)):
        if x[i - 1] < 0.0 <= x[i]:
            times.append(i - 1 + x[i - 1] / (x[i - 1] - x[i]))
    if len(times) < 2:
        return 0.0
    return (len(times) - 1) * rate / (times[-1] - times[0])


def tone_fit(x, rate, frequency):
    """Amplitude of the tone at `frequency` and the level of everything else
    (noise and distortion) relative to it, in dB."""
    w = 2.0 * math.pi * frequency / rate
    c = s = 0.0
    for i, v in enumerate(x):
        c += v * math.cos(w * i)
        s += v * math.sin(w * i)
    a, b = 2.0 * c / len(x), 2.0 * s / len(x)
    residual = [v - (a * math.cos(w * i) + b * math.sin(w * i)) for i, v in enumerate(x)]
    amplitude = math.hypot(a, b)
    noise = rms(residual)
    return amplitude, 20.0 * math.log10(max(noise, 1e-12) / (amplitude / math.sqrt(2.0)))


def window_levels(x, rate, seconds):
    n = max(1, int(rate * seconds))
    return [rms(x[i:i + n]) for i in range(0, len(x) - n + 1, n)]


def line_slope(points):
    n = len(points)
    mt = sum(t for t, _ in points) / n
    mv = sum(v for _, v in points) / n
    return sum((t - mt) * (v - mv) for t, v in points) / sum((t - mt) ** 2 for t, _ in points)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    left, right = read(sys.argv[1])
    rate = int(sys.argv[2])
    failures = []

    def check(ok, text):
        print(("ok    " if ok else "FAIL  ") + text)
        if not ok:
            failures.append(text)

    onset = next((i for i, v in enumerate(left) if abs(v) > 0.01), None)
    if onset is None:
        sys.exit("audio-check: the recording is silent")
    # The first tone starts at a zero crossing; back up to it.
    while onset > 0 and abs(left[onset - 1]) < abs(left[onset]):
        onset -= 1

    def part(channel, start, end):
        return channel[onset + int(start * rate):onset + int(end * rate)]

    sine_rms = AMPLITUDE / math.sqrt(2.0)
    for name, start, end, frequency, volume in STEADY:
        x = part(left, start, end)
        crossings = zero_crossing_frequency(x, rate)
        amplitude, noise_db = tone_fit(x, rate, frequency)
        level = rms(x)
        want = sine_rms * volume
        both = rms(part(right, start, end))
        # 5 ms windows: a gap or an underrun shows as a window far below the rest.
        windows = window_levels(x, rate, 0.005)
        dip = min(windows) / want
        check(abs(crossings - frequency) < 0.002 * frequency,
              f"{name}: pitch {crossings:.2f} Hz by zero crossings (tone {frequency:.0f} Hz)")
        check(abs(level / want - 1.0) < 0.02 and abs(both / want - 1.0) < 0.02,
              f"{name}: level {20 * math.log10(level / want):+.2f} dB against the expected "
              f"{20 * math.log10(want):.2f} dBFS (volume {volume:.4f}); right channel "
              f"{20 * math.log10(both / want):+.2f} dB")
        check(noise_db < -60.0, f"{name}: noise and distortion {noise_db:.1f} dB below the tone")
        check(dip > 0.9, f"{name}: lowest 5 ms window at {dip:.3f} of the level (gaps or underruns below 0.9)")

    for name, start, end in SILENT:
        peak = max(abs(v) for v in part(left, start, end))
        check(peak < 1e-4, f"{name}: silent (peak {peak:.2e})")

    # The music's volume over time, from its level in 50 ms windows.
    music = part(left, MUSIC_START, MUSIC_STOP + 5.0)
    volumes = [(MUSIC_START + 0.025 + 0.05 * i, v / sine_rms) for i, v in enumerate(window_levels(music, rate, 0.05))]
    top = MUSIC_VOLUME * TRACK_VOLUME
    rising = [(t, v) for t, v in volumes if t < MUSIC_STOP and 0.1 < v < top - 0.1]
    falling = [(t, v) for t, v in volumes if t > MUSIC_STOP and 0.1 < v < top - 0.1]
    for name, points, want in (("fade in", rising, FADE_PER_SECOND), ("fade out", falling, -FADE_PER_SECOND)):
        if len(points) < 10:
            check(False, f"music {name}: too few points to measure")
            continue
        slope = line_slope(points)
        check(abs(slope - want) < 0.01, f"music {name}: {slope:+.4f} volume per second (expected {want:+.1f})")
    reached = next((t for t, v in volumes if v >= top - 0.005), None)
    silent = next((t for t, v in volumes if t > MUSIC_STOP and v < 0.002), None)
    check(reached is not None and abs(reached - MUSIC_START - (top - 0.001) / FADE_PER_SECOND) < 0.2,
          f"music reaches its level {top:.4f} after {reached - MUSIC_START if reached else float('nan'):.2f} s "
          f"(expected {(top - 0.001) / FADE_PER_SECOND:.2f} s)")
    check(silent is not None and abs(silent - MUSIC_STOP - (top - 0.001) / FADE_PER_SECOND) < 0.2,
          f"music falls silent after {silent - MUSIC_STOP if silent else float('nan'):.2f} s of fading out")

    if len(sys.argv) == 4:
        with open(sys.argv[3], errors="replace") as f:
            underruns = sum(1 for line in f if "underrun of" in line.lower())
        check(underruns == 0, f"underruns reported by the sound server during the sequence: {underruns}")

    print(f"{len(failures)} failed" if failures else "all figures within bounds")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
