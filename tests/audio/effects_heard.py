#!/usr/bin/env python3
"""effects_heard: the game's sound effects reach the speakers, and only while sound is on.

  effects_heard.py --program GAME --bundle DIR --scripts DIR --work DIR

Runs each DIR/*.txt step script (the program's --script format) headless, in turn, on one
data folder, with OpenAL's "wave" output writing what would be heard to a file. The run keeps
the clock's time (--real-time), as a player's does: its frames come no faster than the sound
is mixed, so each effect is heard as far from the next as in play, whatever the machine's
load. The sounds are told apart by their lengths, measured the same way in the bundle's own
click.wav, touched.wav and solved.wav. A script whose name holds "sound_on" must be heard to
play each of the three (a button's click, a block's move, the reward's fanfare), and every
sound heard must be one of them, whole; one whose name holds "sound_off" must stay silent, and
its output must rest (mix nothing) for most of the run once the seconds of silence after
which it rests have passed.
Exits 77 (skipped) when OpenAL writes no file.
"""

import argparse
import array
import glob
import os
import struct
import subprocess
import sys
import threading
import time

SKIP = 77
WINDOW = 0.01         # seconds: loudness is judged per window of this length
LOUD = 0.01           # a window with a sample beyond this (of full scale) is heard
LENGTH_SLACK = 0.35   # a heard sound matches an effect within this share of its length
REST_AFTER = 3.0      # seconds of silence the sound engine's output runs on before it rests


def read_wave(path):
    """Channels, rate and samples scaled to -1..1 of a PCM or float WAV (also the extensible
    form OpenAL writes)."""
    with open(path, "rb") as handle:
        raw = handle.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError("%s: not a WAV file" % path)
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        kind, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif kind == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError("%s: no format or no data" % path)
    tag, channels, rate, bits = fmt
    width = bits // 8
    data = data[:len(data) - len(data) % (width * channels)]
    if tag == 3 and bits == 32:
        samples = array.array("f", data)
    elif tag == 1 and bits == 16:
        samples = [s / 32768.0 for s in array.array("h", data)]
    elif tag == 1 and bits == 8:
        samples = [(s - 128) / 128.0 for s in data]
    elif tag == 1 and bits == 32:
        samples = [s / 2147483648.0 for s in array.array("i", data)]
    else:
        raise ValueError("%s: format %d with %d bits" % (path, tag, bits))
    return channels, rate, samples


def heard(path):
    """(start, length) in seconds of each stretch of sound, silence between them."""
    channels, rate, samples = read_wave(path)
    step = max(1, int(rate * WINDOW))
    frames = len(samples) // channels
    stretches, start = [], None
    for first in range(0, frames, step):
        chunk = samples[first * channels:(first + step) * channels]
        loud = any(abs(s) > LOUD for s in chunk)
        t = first / rate
        if loud and start is None:
            start = t
        elif not loud and start is not None:
            stretches.append((start, t - start))
            start = None
    if start is not None:
        stretches.append((start, frames / rate - start))
    return stretches


def effect_length(path):
    stretches = heard(path)
    if not stretches:
        raise ValueError("%s is silent" % path)
    return stretches[-1][0] + stretches[-1][1] - stretches[0][0]


class Capture:
    """Reads what OpenAL's wave output writes into a FIFO, from the moment it opens the file.
    OpenAL Soft's wave writer puts its header right again each time the device is paused and
    then goes on writing where that left it, over the start of the file; a FIFO cannot seek,
    so every sample mixed arrives in order and a paused device simply adds nothing."""

    def __init__(self, path):
        self.path = path
        self.data = b""
        if os.path.exists(path):
            os.unlink(path)
        os.mkfifo(path)
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def _read(self):
        with open(self.path, "rb") as fifo:
            self.data = fifo.read()

    def finish(self):
        """What was written; empty when the program never opened the file."""
        try:
            # Ends the reader's wait for a writer that never came.
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
        except OSError:
            pass  # the reader is no longer waiting
        self.thread.join()
        os.unlink(self.path)
        return self.data


def run(program, script, data, work):
    """Runs one script; the wave file of what was heard (None when OpenAL wrote none) and the
    run's wall-clock seconds."""
    name = os.path.splitext(os.path.basename(script))[0]
    wave = os.path.join(work, name + ".wav")
    conf = os.path.join(work, name + ".conf")
    capture = Capture(os.path.join(work, name + ".fifo"))
    with open(conf, "w") as handle:
        handle.write("[general]\ndrivers=wave\n[wave]\nfile=%s\n" % capture.path)
    env = dict(os.environ, ALSOFT_CONF=conf, ALSOFT_DRIVERS="wave", SDL_AUDIODRIVER="dummy")
    started = time.monotonic()
    try:
        result = subprocess.run([program, "--headless", "--real-time", "--verbose", "--data-dir",
                                 os.path.abspath(data), "--script", os.path.abspath(script)],
                                cwd=work, capture_output=True, text=True, env=env, timeout=600)
    finally:
        written = capture.finish()
    wall = time.monotonic() - started
    with open(os.path.join(work, name + ".log"), "w") as handle:
        handle.write(result.stdout + result.stderr)
    if result.returncode != 0:
        raise AssertionError("%s: the program ended with %d; see %s.log"
                             % (name, result.returncode, name))
    if not written:
        return None, wall
    with open(wave, "wb") as handle:
        handle.write(written)
    return wave, wall


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    data = os.path.join(args.work, "data")
    if os.path.isdir(data):
        subprocess.run(["rm", "-rf", data], check=True)
    os.makedirs(data)
    lengths = {name: effect_length(os.path.join(args.bundle, name + ".wav"))
               for name in ("click", "touched", "solved")}
    failures = []
    for script in sorted(glob.glob(os.path.join(args.scripts, "*.txt"))):
        name = os.path.splitext(os.path.basename(script))[0]
        try:
            wave, wall = run(args.program, script, data, args.work)
        except AssertionError as error:
            failures.append(str(error))
            continue
        if wave is None:
            print("effects_heard: OpenAL wrote no wave file; skipped")
            return SKIP
        sounds = heard(wave)
        channels, rate, samples = read_wave(wave)
        mixed = len(samples) / channels / rate
        print("%s: %s; %.2fs mixed in a run of %.2fs"
              % (name, ", ".join("%.2fs at %.2fs" % (l, s) for s, l in sounds), mixed, wall))
        if "sound_off" in name and sounds:
            failures.append("%s: %d sounds with sound off" % (name, len(sounds)))
        if "sound_off" in name and mixed > REST_AFTER + wall / 4:
            # With nothing to play the output rests once the sound engine has been up for
            # the seconds of silence after which it rests.
            failures.append("%s: %.2fs mixed in a run of %.2fs with nothing to play"
                            % (name, mixed, wall))
        if "sound_on" in name:
            for effect, length in lengths.items():
                if not any(abs(l - length) <= LENGTH_SLACK * length for _, l in sounds):
                    failures.append("%s: no sound of %s's length (%.2fs)" % (name, effect, length))
            for start, l in sounds:
                # A stretch is measured in whole windows: it may take one more at each end.
                if not any(abs(l - length) <= max(LENGTH_SLACK * length, 2 * WINDOW)
                           for length in lengths.values()):
                    failures.append("%s: a sound of %.2fs at %.2fs is no effect heard whole"
                                    % (name, l, start))
    for failure in failures:
        print("effects_heard: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
