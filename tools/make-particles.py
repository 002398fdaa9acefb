#!/usr/bin/env python3
"""Writes a particle-system file (the engine's 128-byte parameter record,
little-endian) from a small JSON description of named fields.

Usage: make-particles.py DESCRIPTION.json OUTPUT

Every field is optional and defaults to 0; an unknown field name is an error,
so a misspelt field never silently stays 0. Colours are lists of four numbers
r, g, b, a (0 to 1; a negative start red keeps the sprite's own colour).

    {
      "emission": 100,           particles per second (integer)
      "lifetime": -1,            seconds of emission after firing; -1 = endless
      "particle_life_min": 1,    "particle_life_max": 2,        seconds
      "direction": 0,            radians, 0 points up
      "spread": 0.5,             radians, full width of the cone
      "relative": false,         direction relative to the system's movement
      "speed_min": 50,           "speed_max": 80,               pixels per second
      "gravity_min": 0,          "gravity_max": 0,              pixels per second^2
      "radial_accel_min": 0,     "radial_accel_max": 0,
      "tangential_accel_min": 0, "tangential_accel_max": 0,
      "size_start": 1, "size_end": 0.5, "size_variation": 0,
      "spin_start": 0, "spin_end": 0, "spin_variation": 0,
      "color_start": [1, 1, 1, 1], "color_end": [1, 1, 1, 0],
      "color_variation": 0,      "alpha_variation": 0
    }
"""

import json
import struct
import sys

RECORD_SIZE = 128

# (name, offset, struct code) in file order. Offset 0 holds the sprite slot,
# which the engine ignores; it is written as 0. Offset 28 is one byte followed
# by three bytes of padding.
FIELDS = [
    ("emission", 4, "<i"),
    ("lifetime", 8, "<f"),
    ("particle_life_min", 12, "<f"),
    ("particle_life_max", 16, "<f"),
    ("direction", 20, "<f"),
    ("spread", 24, "<f"),
    ("relative", 28, "<B"),
    ("speed_min", 32, "<f"),
    ("speed_max", 36, "<f"),
    ("gravity_min", 40, "<f"),
    ("gravity_max", 44, "<f"),
    ("radial_accel_min", 48, "<f"),
    ("radial_accel_max", 52, "<f"),
    ("tangential_accel_min", 56, "<f"),
    ("tangential_accel_max", 60, "<f"),
    ("size_start", 64, "<f"),
    ("size_end", 68, "<f"),
    ("size_variation", 72, "<f"),
    ("spin_start", 76, "<f"),
    ("spin_end", 80, "<f"),
    ("spin_variation", 84, "<f"),
    ("color_start", 88, "<4f"),
    ("color_end", 104, "<4f"),
    ("color_variation", 120, "<f"),
    ("alpha_variation", 124, "<f"),
]


def pack_field(name, code, value):
    if code == "<4f":
        if not isinstance(value, list) or len(value) != 4:
            raise ValueError(f"{name}: expected a list of four numbers r, g, b, a")
        return struct.pack(code, *(float(v) for v in value))
    if code == "<B":
        return struct.pack(code, 1 if value else 0)
    if code == "<i":
        if not isinstance(value, int) or isinstance(value, bool):
            raise ValueError(f"{name}: expected an integer")
        return struct.pack(code, value)
    return struct.pack(code, float(value))


def build_record(description):
    known = {name for name, _, _ in FIELDS}
    unknown = sorted(set(description) - known)
    if unknown:
        raise ValueError("unknown field(s): " + ", ".join(unknown))
    record = bytearray(RECORD_SIZE)
    for name, offset, code in FIELDS:
        if name in description:
            data = pack_field(name, code, description[name])
            record[offset:offset + len(data)] = data
    return bytes(record)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make-particles.py DESCRIPTION.json OUTPUT\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as source:
            description = json.load(source)
        if not isinstance(description, dict):
            raise ValueError("the description must be a JSON object")
        record = build_record(description)
    except (OSError, ValueError, struct.error) as error:
        sys.stderr.write(f"make-particles.py: {error}\n")
        return 1
    with open(argv[2], "wb") as target:
        target.write(record)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
