#!/usr/bin/env python3
"""Makes the quiet music loops of the rooms and the menu as Ogg Vorbis files beside this script.

Like the sound clips (../Sounds/generate.py) they are synthesised here, so they are ours:
soft pads, struck notes and a little filtered noise, each loop seamless (every note wraps
round the loop's end). Needs sox with Ogg Vorbis (apt-get install sox libsox-fmt-base) to
encode; run it again after changing a recipe and commit the files it writes.
"""
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
A4 = 440.0


def hz(semitones_from_a4):
    return A4 * 2 ** (semitones_from_a4 / 12)


class Loop:
    def __init__(self, seconds):
        self.n = int(RATE * seconds)
        self.out = [0.0] * self.n

    def add(self, start, samples):
        s = int(start * RATE)
        for i, v in enumerate(samples):
            self.out[(s + i) % self.n] += v


def pad(freq, length, volume, bright=0.2, vibrato=0.0):
    """A slow-swelling held note: a sine with a soft octave, rising and falling."""
    out = []
    phase = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        swell = math.sin(math.pi * t / length) ** 2
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5 * t))
        phase += 2 * math.pi * f / RATE
        out.append(volume * swell * (math.sin(phase) + bright * math.sin(2 * phase)))
    return out


def bell(freq, volume, length=2.5, decay=2.2):
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        a = volume * math.exp(-decay * t) * min(1.0, t / 0.004)
        out.append(a * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
                        + 0.12 * math.sin(2 * math.pi * 2.76 * freq * t)))
    return out


def pluck(freq, volume, length=1.2):
    return bell(freq, volume, length, decay=4.5)


def hiss(length, volume, smooth, seed, swell=True):
    rnd = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        last = smooth * last + (1 - smooth) * rnd.uniform(-1, 1)
        shape = math.sin(math.pi * t / length) ** 2 if swell else 1.0
        out.append(volume * 4 * last * shape)
    return out


# Each room: the chord roots (semitones from A4) of its progression, the scale its melody
# notes come from, the melody's voice, seconds per chord, and a texture under it.
MINOR = [0, 2, 3, 5, 7, 8, 10]
MAJOR = [0, 2, 4, 5, 7, 9, 11]
DORIAN = [0, 2, 3, 5, 7, 9, 10]
PENTA = [0, 2, 4, 7, 9]
ROOMS = {
    "Menu": dict(chords=[-12, -9, -14, -10], scale=PENTA, voice="bell", beat=3.0, tex=None),
    "Level_1": dict(chords=[-15, -10, -17, -12], scale=MAJOR, voice="bell", beat=3.0, tex=None),
    "Level_2": dict(chords=[-14, -9, -16, -11], scale=MAJOR, voice="pluck", beat=2.5, tex="air"),
    "Level_3": dict(chords=[-19, -17, -14, -19], scale=DORIAN, voice="pluck", beat=2.5, tex="steam"),
    "Level_4": dict(chords=[-12, -7, -9, -5], scale=MAJOR, voice="bell", beat=2.0, tex=None),
    "Level_5": dict(chords=[-16, -11, -13, -18], scale=MINOR, voice="bell", beat=3.5, tex="air"),
    "Level_6": dict(chords=[-17, -12, -14, -10], scale=DORIAN, voice="pluck", beat=3.0, tex=None),
    "Level_7": dict(chords=[-15, -15, -10, -12], scale=MAJOR, voice="tick", beat=2.0, tex=None),
    "Level_8": dict(chords=[-20, -18, -15, -20], scale=MINOR, voice="pluck", beat=3.5, tex=None),
    "Level_9": dict(chords=[-21, -16, -19, -14], scale=MINOR, voice="bell", beat=4.0, tex="sea"),
    "Level_10": dict(chords=[-13, -8, -11, -6], scale=PENTA, voice="bell", beat=4.0, tex=None),
    "Level_11": dict(chords=[-14, -9, -7, -12], scale=MAJOR, voice="pluck", beat=2.0, tex=None),
    "Level_12": dict(chords=[-19, -14, -16, -21], scale=DORIAN, voice="bell", beat=3.0, tex="sea"),
    "Level_13": dict(chords=[-18, -13, -16, -11], scale=MINOR, voice="pluck", beat=2.0, tex="rail"),
    "Level_14": dict(chords=[-11, -6, -9, -4], scale=PENTA, voice="bell", beat=2.5, tex="bubble"),
    "Level_15": dict(chords=[-12, -5, -10, -7], scale=MAJOR, voice="pluck", beat=2.5, tex="water"),
    "Level_16": dict(chords=[-17, -20, -15, -22], scale=MINOR, voice="bell", beat=4.0, tex=None),
    "Level_17": dict(chords=[-10, -5, -3, -8], scale=MAJOR, voice="bell", beat=1.75, tex=None),
    "Level_18": dict(chords=[-16, -11, -9, -14], scale=DORIAN, voice="pluck", beat=3.0, tex="sea"),
    "Level_19": dict(chords=[-22, -17, -20, -15], scale=MINOR, voice="bell", beat=4.0, tex="air"),
    "Level_20": dict(chords=[-12, -8, -5, -7], scale=MAJOR, voice="bell", beat=3.5, tex=None),
}


def room(name, chords, scale, voice, beat, tex):
    rnd = random.Random(name)
    length = beat * 2 * len(chords)
    loop = Loop(length)
    for k, root in enumerate(chords):
        start = k * beat * 2
        third = 3 if scale in (MINOR, DORIAN) else 4
        for step, vol in ((0, 0.16), (7, 0.11), (12 + third, 0.07)):
            loop.add(start, pad(hz(root + step), beat * 2 + 1.5, vol, vibrato=0.002))
        # A few melody notes from the scale over the chord.
        for b in range(4):
            if rnd.random() < 0.35:
                continue
            note = root + 24 + scale[rnd.randrange(len(scale))]
            at = start + b * beat / 2 + rnd.choice([0, 0.05])
            if voice == "bell":
                loop.add(at, bell(hz(note), 0.07))
            elif voice == "pluck":
                loop.add(at, pluck(hz(note), 0.08))
            else:  # a clock's soft tick and a bell on the first beat
                loop.add(at, pluck(hz(root + 36), 0.03, 0.15))
                if b == 0:
                    loop.add(at, bell(hz(note), 0.06))
    if tex == "air" or tex == "sea":
        for k in range(3):
            loop.add(k * length / 3, hiss(length / 2, 0.05 if tex == "air" else 0.08,
                                          0.995 if tex == "sea" else 0.99, seed=k))
    elif tex == "steam":
        for k in range(2):
            loop.add(k * length / 2 + 1, hiss(1.5, 0.03, 0.9, seed=k))
    elif tex == "water" or tex == "bubble":
        for k in range(int(length * 2)):
            f = 700 + rnd.random() * 900 if tex == "bubble" else 1200 + rnd.random() * 1200
            loop.add(k / 2 + rnd.random() * 0.4, pluck(f, 0.015, 0.12))
    elif tex == "rail":
        for k in range(int(length / 0.75)):
            loop.add(k * 0.75, hiss(0.06, 0.05, 0.6, seed=k, swell=False))
    return loop.out


def normalise(samples, peak):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def write_ogg(name, samples):
    samples = normalise(samples, 0.35)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as f:
            f.setnchannels(1)
            f.setsampwidth(2)
            f.setframerate(RATE)
            f.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767))
                                   for v in samples))
        subprocess.run(["sox", wav, "-C", "0", os.path.join(HERE, name + ".ogg")], check=True)


def main():
    for name, recipe in ROOMS.items():
        write_ogg(name, room(name, **recipe))
        print("wrote", name + ".ogg")


if __name__ == "__main__":
    main()
