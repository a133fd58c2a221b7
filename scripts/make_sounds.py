#!/usr/bin/env python3
"""Writes the game's short sound clips (plain PCM WAV) into assets/sounds/.

Every clip is synthesised here, deterministically (fixed noise seed), so running the script again
gives the same bytes. Usage: scripts/make_sounds.py [output folder]
"""
import math
import os
import struct
import sys
import wave

RATE = 11025


class Noise:
    """A small linear congruential generator: the same noise on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def frames(seconds):
    return int(round(seconds * RATE))


def write(folder, name, samples, bits=16):
    path = os.path.join(folder, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(RATE)
        if bits == 16:
            data = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        else:
            data = bytes(int(round(max(-1.0, min(1.0, s)) * 127)) + 128 for s in samples)
        w.writeframes(data)
    print(f"{path}: {len(samples)} samples, {len(samples) / RATE:.3f} s")


def click():
    n, noise = frames(0.04), Noise(1)
    return [0.8 * math.exp(-i / (RATE * 0.006)) * (math.sin(2 * math.pi * 2000 * i / RATE) + 0.3 * noise.next())
            for i in range(n)]


def pickup():
    out = []
    for freq, length in ((1318.5, 0.12), (1975.5, 0.2)):  # E6 then B6
        n = frames(length)
        for i in range(n):
            env = min(1.0, i / 40) * math.exp(-i / (RATE * 0.07))
            out.append(0.6 * env * (math.sin(2 * math.pi * freq * i / RATE) +
                                    0.25 * math.sin(4 * math.pi * freq * i / RATE)))
    return out


def vibrate():
    n = frames(0.25)
    out = []
    for i in range(n):
        t = i / RATE
        buzz = math.tanh(3 * math.sin(2 * math.pi * 150 * t))
        env = min(1.0, i / 80, (n - i) / 80) * (0.6 + 0.4 * math.sin(2 * math.pi * 24 * t))
        out.append(0.5 * env * buzz)
    return out


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def wiper():
    n, noise = frames(0.35), Noise(7)
    out, y = [], 0.0
    for i in range(n):
        p = i / n
        cut = 0.08 + 0.5 * math.sin(math.pi * p)  # the band sweeps up and back down
        y += cut * (noise.next() - y)
        out.append(0.9 * math.sin(math.pi * p) ** 2 * y)
    return out


def sponge():
    n, noise = frames(0.25), Noise(11)
    raw = lowpass([noise.next() for _ in range(n)], 0.12)
    out = []
    for i, s in enumerate(raw):
        p = i / n
        tone = math.sin(2 * math.pi * (320 - 180 * p) * i / RATE)
        out.append((2.2 * s + 0.25 * tone) * math.sin(math.pi * p) * (0.7 + 0.3 * math.sin(2 * math.pi * 18 * p)))
    return out


def spray():
    # Loops seamlessly: steady high-passed noise, no envelope.
    n, noise = frames(0.5), Noise(23)
    out, last = [], 0.0
    for _ in range(n):
        s = noise.next()
        out.append(0.35 * (s - 0.6 * last))
        last = s
    return out


def background():
    # C, A minor, F, G arpeggios; every note fades to silence, so the loop joins cleanly.
    chords = [(261.6, 329.6, 392.0, 523.3), (220.0, 261.6, 329.6, 440.0),
              (174.6, 220.0, 261.6, 349.2), (196.0, 246.9, 293.7, 392.0)]
    note = frames(0.1875)
    out = []
    for chord in chords:
        for freq in chord:
            for i in range(note):
                env = min(1.0, i / 60) * (1 - i / note) ** 1.5
                phase = (freq * i / RATE) % 1.0
                tri = 4 * abs(phase - 0.5) - 1
                out.append(0.45 * env * (tri + 0.3 * math.sin(math.pi * freq / 2 * i / RATE)))
    return out


def main():
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
    folder = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else default)
    os.makedirs(folder, exist_ok=True)
    write(folder, "click", click())
    write(folder, "pickup", pickup())
    write(folder, "vibrate", vibrate())
    write(folder, "wiper", wiper())
    write(folder, "sponge", sponge())
    write(folder, "spray", spray(), bits=8)
    write(folder, "background", background(), bits=8)


if __name__ == "__main__":
    main()
