#!/usr/bin/env python3
"""Writes the game's background music as a synth recipe (assets/Sounds/bgm_main.sfx).

The score below is the source: 16 bars of 4/4 at 128 BPM (30 s), C major, in two halves of
eight bars, so the clip loops without a seam (every note ends inside the clip; the last bar leads
back to the first). Each note becomes one layer of the ".sfx" format (engine/audio/synth.h).

  python3 tools/compose_bgm.py            # rewrites the asset
  python3 tools/compose_bgm.py --check    # exit 1 when the asset is not what the score gives
"""

import json
import pathlib
import sys

BPM = 128
BEAT = 60.0 / BPM
BAR = 4 * BEAT
EIGHTH = BEAT / 2
SIXTEENTH = BEAT / 4
BARS = 16
LENGTH = BARS * BAR
SAMPLE_RATE = 32000

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(note):
    """'C4', 'F#3', 'Bb5' -> Hz (A4 = 440)."""
    name, rest = note[0], note[1:]
    semis = NOTE_INDEX[name]
    while rest and rest[0] in "#b":
        semis += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return round(440.0 * 2 ** ((midi - 69) / 12), 2)


# Chord of each bar: root for the bass, triad for the stabs and the arpeggio.
CHORDS = {
    "C": ("C2", ["E4", "G4", "C5"]),
    "G": ("G1", ["D4", "G4", "B4"]),
    "Am": ("A1", ["E4", "A4", "C5"]),
    "F": ("F1", ["F4", "A4", "C5"]),
}
PROGRESSION = ["C", "G", "Am", "F", "C", "G", "F", "G",
               "Am", "F", "C", "G", "Am", "F", "G", "G"]

# Lead, one string a bar on an eighth-note grid: a note, "-" holds the previous one, "." rests.
MELODY = [
    "E5 - G5 - C6 - G5 -",
    "D5 - G5 - B5 - A5 G5",
    "C5 - E5 - A5 - G5 E5",
    "F5 - A5 - C6 - - .",
    "E5 - G5 - C6 - D6 -",
    "B5 - - G5 D6 - B5 -",
    "A5 - C6 - F5 - A5 G5",
    "G5 - - - . . D5 -",
    "A5 . A5 G5 A5 - C6 -",
    "A5 - G5 - F5 - E5 -",
    "G5 . G5 E5 G5 - C6 -",
    "B5 - A5 - G5 - D5 -",
    "E5 - A5 - C6 - E6 -",
    "D6 - C6 - A5 - F5 -",
    "G5 - B5 - D6 - B5 -",
    "D6 - - - B5 - G5 .",
]


def layer(wave, frequency, start, duration, volume, **extra):
    l = {"wave": wave}
    if frequency is not None:
        l["frequency"] = frequency
    l.update({"volume": round(volume, 3), "start": round(start, 4), "duration": round(duration, 4)})
    for k, v in extra.items():
        l[k] = round(v, 4) if isinstance(v, float) else v
    return l


def lead(layers):
    for bar, line in enumerate(MELODY):
        slots = line.split()
        assert len(slots) == 8, f"bar {bar}: {len(slots)} slots"
        i = 0
        while i < 8:
            token = slots[i]
            if token in "-.":
                i += 1
                continue
            length = 1
            while i + length < 8 and slots[i + length] == "-":
                length += 1
            start = bar * BAR + i * EIGHTH
            duration = length * EIGHTH * 0.92
            f = freq(token)
            layers.append(layer("triangle", f, start, duration, 0.34, attack=0.006, decay=0.08,
                                sustain=0.7, release=0.05))
            layers.append(layer("square", f, start, duration, 0.05, attack=0.006, decay=0.1,
                                sustain=0.5, release=0.05, lowpass=3000))
            i += length


def bass(layers):
    # Root on the eighths, every second one an octave up: the drive of the piece.
    for bar, chord in enumerate(PROGRESSION):
        root = freq(CHORDS[chord][0])
        for i in range(8):
            f = root * (2 if i % 2 else 1)
            layers.append(layer("saw", round(f, 2), bar * BAR + i * EIGHTH, EIGHTH * 0.85, 0.3,
                                attack=0.004, decay=0.1, sustain=0.6, release=0.03, lowpass=700))


def stabs(layers):
    # Off-beat chords, the bounce of the piece.
    for bar, chord in enumerate(PROGRESSION):
        for beat in range(4):
            start = bar * BAR + beat * BEAT + EIGHTH
            for note in CHORDS[chord][1]:
                layers.append(layer("square", freq(note), start, 0.13, 0.07, attack=0.003, decay=0.06,
                                    sustain=0.4, release=0.04, lowpass=2200))


def arpeggio(layers):
    # Second half only: a soft sixteenth-note ripple over the chord, an octave above the stabs.
    pattern = [0, 1, 2, 1]
    for bar in range(8, BARS):
        notes = [freq(n) * 2 for n in CHORDS[PROGRESSION[bar]][1]]
        for i in range(16):
            layers.append(layer("sine", round(notes[pattern[i % 4]], 2), bar * BAR + i * SIXTEENTH,
                                SIXTEENTH * 0.9, 0.09, attack=0.003, decay=0.05, sustain=0.3, release=0.03))


def drums(layers):
    for bar in range(BARS):
        t0 = bar * BAR
        fill = bar in (7, 15)
        for beat in range(4):
            t = t0 + beat * BEAT
            # Kick on every beat.
            layers.append(layer("sine", 150, t, 0.22, 0.5, frequencyEnd=42, attack=0.001, decay=0.12,
                                sustain=0.2, release=0.08))
            # Snare on 2 and 4.
            if beat in (1, 3) and not (fill and beat == 3):
                layers.append(layer("noise", None, t, 0.16, 0.4, attack=0.001, decay=0.06, sustain=0.2,
                                    release=0.08, lowpass=6000))
                layers.append(layer("triangle", 190, t, 0.1, 0.2, frequencyEnd=150, attack=0.001,
                                    decay=0.05, sustain=0.2, release=0.04))
            # Closed hat on the off-beat.
            layers.append(layer("noise", None, t + EIGHTH, 0.05, 0.15, attack=0.001, decay=0.02,
                                sustain=0.2, release=0.02, lowpass=14000))
        if fill:
            # A run of snares into the next half (or back to the top).
            for i in range(4):
                t = t0 + 3 * BEAT + i * SIXTEENTH
                layers.append(layer("noise", None, t, 0.1, 0.18 + 0.05 * i, attack=0.001, decay=0.04,
                                    sustain=0.2, release=0.05, lowpass=6000))


def recipe():
    layers = []
    drums(layers)
    bass(layers)
    stabs(layers)
    arpeggio(layers)
    lead(layers)
    for l in layers:
        assert l["start"] + l["duration"] <= LENGTH + 1e-6, l  # nothing rings past the loop point
    return {"duration": round(LENGTH, 4), "sampleRate": SAMPLE_RATE, "peak": 0.8, "seed": 128, "layers": layers}


def render(r):
    # One layer a line: small diffs when the score changes.
    lines = ",\n    ".join(json.dumps(l, separators=(", ", ": ")) for l in r["layers"])
    head = {k: v for k, v in r.items() if k != "layers"}
    return (json.dumps(head, separators=(", ", ": "))[:-1] + ",\n  \"layers\": [\n    " + lines + "\n  ]}\n")


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "Sounds" / "bgm_main.sfx"
    text = render(recipe())
    if "--check" in sys.argv[1:]:
        if not out.exists() or out.read_text() != text:
            print(f"{out} is not what tools/compose_bgm.py writes; run it", file=sys.stderr)
            return 1
        return 0
    out.write_text(text)
    print(f"wrote {out} ({len(text)} bytes, {LENGTH:.2f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
