#!/usr/bin/env python3
"""Writes the statistics-file fixtures of the startup tests, independently of the game's
writer. Run from this folder: python3 make_statistics_fixtures.py"""
import struct

MAGIC = b"_PVMS"
TIME = b"2024-05-01 08:30:15"
PUZZLES = [40, 40, 40, 40, 20, 10]  # puzzles per pack in the fixtures
DAILY_PUZZLES = 12


def records(count, seed):
    # A record every third puzzle, others unsolved.
    return b"".join(struct.pack("<i", (seed + i) % 30 + 5 if i % 3 == 0 else 0)
                    for i in range(count))


def counters(slots):
    return b"".join(struct.pack("<d", float(i * 10 + 1) if i >= 4 and not 9 <= i <= 12 else 0.0)
                    for i in range(slots))


def block(data):
    return struct.pack("<i", len(data)) + data


def header(version):
    return MAGIC + TIME + struct.pack("<i", version)


def packs(counted):
    out = struct.pack("<i", len(PUZZLES)) if counted else b""
    for n, count in enumerate(PUZZLES):
        relax = records(count, n)
        challenge = records(count, n + 7)
        out += block(relax) + block(challenge)
    return out


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def retention(version):
    out = struct.pack("<iiq", 2700, 3, 1714552215) + struct.pack("<i", 124121)
    if version > 101:
        out += struct.pack("<i", 124121)
    return out


for version in (103, 102, 101):
    body = packs(True) + block(counters(27)) + struct.pack("<i", 1)
    body += block(records(DAILY_PUZZLES, 3)) + retention(version)
    write("statistics-v%d.dat" % version, header(version) + body)

# Version 100: six packs without counts, the counters block is the rest of the file.
write("statistics-v100.dat", header(100) + packs(False) + counters(25))
