#!/usr/bin/env python3
"""Makes the level's short sound clips as 16-bit mono WAV files beside this script.

The clips are synthesised (sine tones, noise, envelopes) so that they are ours and small;
run it again after changing a recipe and commit the WAV files it writes.
"""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def envelope(t, length, attack=0.005, release=0.05):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(freq, length, volume=0.5, decay=0.0, glide=0.0):
    out = []
    phase = 0.0
    for n in range(int(RATE * length)):
        t = n / RATE
        f = freq + glide * t / length
        phase += 2 * math.pi * f / RATE
        amp = volume * envelope(t, length) * math.exp(-decay * t)
        out.append(amp * (math.sin(phase) + 0.25 * math.sin(2 * phase)))
    return out


def noise(length, volume=0.4, smooth=0.8, seed=1):
    rnd = random.Random(seed)
    out, last = [], 0.0
    for n in range(int(RATE * length)):
        t = n / RATE
        last = smooth * last + (1 - smooth) * rnd.uniform(-1, 1)
        out.append(volume * 3 * last * envelope(t, length, 0.02, 0.15))
    return out


def mix(*parts):
    length = max(len(p) + int(RATE * start) for p, start in parts)
    out = [0.0] * length
    for p, start in parts:
        offset = int(RATE * start)
        for i, v in enumerate(p):
            out[offset + i] += v
    return out


def bell(freq, length=0.9, volume=0.3):
    """A soft struck note: a sine with a quieter octave and fifth, dying away."""
    out = []
    for n in range(int(RATE * length)):
        t = n / RATE
        amp = volume * envelope(t, length, 0.004, 0.2) * math.exp(-4.5 * t)
        w = 2 * math.pi * freq * t
        out.append(amp * (math.sin(w) + 0.3 * math.sin(2 * w) * math.exp(-6 * t)
                          + 0.12 * math.sin(3 * w) * math.exp(-9 * t)))
    return out


def normalise(samples, peak=0.6):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def write(name, samples):
    path = os.path.join(HERE, name + ".wav")
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        frames = b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
        f.writeframes(frames)


def main():
    write("click", mix((tone(1800, 0.04, 0.6, decay=60), 0), (noise(0.02, 0.3, 0.2), 0)))
    write("slide", noise(0.45, 0.35, 0.93, seed=2))
    write("creak", mix((tone(180, 0.6, 0.25, glide=140), 0), (noise(0.6, 0.15, 0.97, seed=3), 0)))
    write("pickup", mix((tone(880, 0.12, 0.4, decay=8), 0), (tone(1320, 0.2, 0.4, decay=8), 0.1)))
    write("locked", mix((tone(110, 0.12, 0.6, decay=10), 0), (tone(98, 0.14, 0.6, decay=10), 0.16)))
    write("door", mix((tone(70, 0.3, 0.7, decay=9), 0), (noise(0.25, 0.3, 0.9, seed=4), 0),
                      (tone(200, 0.5, 0.2, glide=-60), 0.2)))
    notes = [523.25, 659.25, 783.99, 1046.5]
    write("win", mix(*[(tone(f, 0.45, 0.3, decay=4), i * 0.13) for i, f in enumerate(notes)]))
    # The greenhouse: water poured, a plant growing, a flower pot tapped.
    write("water", mix((noise(0.7, 0.22, 0.55, seed=5), 0), (tone(620, 0.5, 0.06, glide=-180), 0.1)))
    write("grow", mix(*[(tone(f, 0.3, 0.18, decay=6), i * 0.09) for i, f in enumerate([392, 494, 587, 740])]))
    write("pop", mix((tone(520, 0.08, 0.45, decay=35, glide=380), 0)))
    # The workshop: a pipe piece set, steam let through, the whistle.
    write("clank", mix((tone(240, 0.16, 0.45, decay=22), 0), (tone(610, 0.1, 0.2, decay=30), 0),
                       (noise(0.05, 0.2, 0.3, seed=6), 0)))
    write("steam", noise(0.9, 0.2, 0.35, seed=7))
    write("whistle", mix((tone(1170, 0.9, 0.16, glide=40), 0.05), (tone(1470, 0.85, 0.1, glide=30), 0.1),
                         (noise(0.9, 0.08, 0.3, seed=8), 0)))

    # The music room: five pentatonic notes (C5 D5 E5 G5 A5), the winding of the music box
    # and the chime of its clock waking.
    for i, f in enumerate([523.25, 587.33, 659.25, 783.99, 880.0]):
        write("note%d" % i, normalise(bell(f), 0.55))
    write("wind", normalise(mix(*[(tone(2400, 0.03, 0.4, decay=80), i * 0.11) for i in range(6)]), 0.5))
    write("chime", normalise(mix((bell(1046.5, 1.2), 0), (bell(1318.5, 1.2), 0.18),
                                 (bell(1568.0, 1.2), 0.36)), 0.55))
    # The clock room: the tock of a pendulum and the low strike of the tall clock.
    write("tock", normalise(mix((tone(900, 0.05, 0.4, decay=70), 0), (noise(0.03, 0.2, 0.5, seed=9), 0)), 0.35))
    write("strike", normalise(mix((bell(196.0, 1.6), 0), (bell(392.0, 1.4, 0.15), 0.01),
                                  (bell(293.66, 1.4, 0.12), 0.02)), 0.6))

    # The attic: an old fan whirring up, and a scrap of paper fluttering down.
    write("fan", normalise(mix((tone(90, 1.2, 0.4, glide=60), 0),
                               (noise(1.2, 0.3, 0.85, seed=5), 0)), 0.45))
    write("flutter", normalise(noise(0.5, 0.3, 0.6, seed=6), 0.4))


if __name__ == "__main__":
    main()
