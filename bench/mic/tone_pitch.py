#!/usr/bin/env python3
"""Measures the pitch of a rendered instrument tone, independently of the program's detector.

  tone_pitch.py WAV NOTE [--from S] [--to S] [--partials N]

The steady part of the tone (by default 0.3 s to 1.3 s) is resampled to 11025 Hz and looked at
through a Hann window of that length: each partial's frequency is the top of its spectral
peak (golden-section search of the windowed discrete Fourier transform, to a hundredth of a
cent), searched within 60 cents of k times the played note's frequency, and so is the level
of the partials half-way between (k + 0.5 times), where an octave-lower rank of an organ or
any other sub-harmonic would lie. The tone's pitch is the fit of one harmonic series to the
partials within 30 dB of the strongest (the mean of their deviations in cents, weighted by
their power): the played note's octave, tuned as the sound really is. Standard library only.
"""
import argparse
import cmath
import math
import os
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

RATE = 11025


def read_wav_mono(path):
    with wave.open(path, "rb") as w:
        rate, ch, width, n = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise ValueError(path + ": expected 16-bit samples")
    vals = [int.from_bytes(raw[i:i + 2], "little", signed=True) / 32768.0
            for i in range(0, len(raw), 2)]
    return rate, [sum(vals[i:i + ch]) / ch for i in range(0, len(vals), ch)]


def to_rate(rate, x, out_rate=RATE):
    """Downsampled by a windowed-sinc low-pass at 0.45 of the new rate (the measurement only
    needs partials up to 5 kHz); the kernel is computed once for a whole-number ratio."""
    if rate == out_rate:
        return list(x)
    step = rate / out_rate
    cut = 0.45 / step
    half = int(6 * step)

    def kernel(frac):
        out = []
        for j in range(-half + 1, half + 1):
            d = j - frac
            w = 0.5 + 0.5 * math.cos(math.pi * d / half)
            s = (math.sin(2 * math.pi * cut * d) / (math.pi * d)) if d else 2 * cut
            out.append(s * w)
        return out

    whole = abs(step - round(step)) < 1e-9
    fixed = kernel(0.0) if whole else None
    n = len(x)
    out = []
    pos = 0.0
    while pos < n - 1:
        c = int(pos)
        ker = fixed if whole else kernel(pos - c)
        lo = c - half + 1
        acc = 0.0
        for j, h in enumerate(ker):
            k = lo + j
            if 0 <= k < n:
                acc += x[k] * h
        out.append(acc)
        pos += step
    return out


class Spectrum:
    """The Hann-windowed discrete Fourier transform of one stretch, at any frequency."""

    def __init__(self, x, rate):
        n = len(x)
        self.rate = rate
        self.x = [v * (0.5 - 0.5 * math.cos(2 * math.pi * (i + 0.5) / n)) for i, v in
                  enumerate(x)]
        self.norm = sum(0.5 - 0.5 * math.cos(2 * math.pi * (i + 0.5) / n) for i in range(n))

    def mag(self, hz):
        w = cmath.exp(-2j * math.pi * hz / self.rate)
        # Horner's rule: sum x[i] w^i
        acc = 0j
        for v in reversed(self.x):
            acc = acc * w + v
        return 2 * abs(acc) / self.norm

    def peak(self, hz, cents=60):
        """(frequency, magnitude) of the highest peak within `cents` of hz."""
        lo, hi = hz * 2 ** (-cents / 1200), hz * 2 ** (cents / 1200)
        # a grid finer than the window's main lobe (4 / length), then golden section
        lobe = self.rate / len(self.x)
        steps = max(4, int((hi - lo) / (0.5 * lobe)) + 1)
        grid = [lo + (hi - lo) * i / steps for i in range(steps + 1)]
        mags = [self.mag(f) for f in grid]
        i = max(range(len(grid)), key=lambda k: mags[k])
        a, b = grid[max(0, i - 1)], grid[min(len(grid) - 1, i + 1)]
        g = 0.6180339887498949
        c, d = b - g * (b - a), a + g * (b - a)
        fc, fd = self.mag(c), self.mag(d)
        while b - a > hz * 5e-6:
            if fc > fd:
                b, d, fd = d, c, fc
                c = b - g * (b - a)
                fc = self.mag(c)
            else:
                a, c, fc = c, d, fd
                d = a + g * (b - a)
                fd = self.mag(d)
        return (c, fc) if fc > fd else (d, fd)


def measure(rate, x, note, t0=0.3, t1=1.3, partials=6, limit=4500.0, between=True):
    """The measured pitch (MIDI units, fractional) of a tone played as `note`, and a report:
    per partial k (1..) its deviation in cents from k times the note's frequency and its level
    in dB against the strongest, and (with `between`) the level of the partials at k - 0.5
    times."""
    seg = x[int(t0 * rate):int(t1 * rate)]
    y = to_rate(rate, seg)
    mean = sum(y) / len(y)
    sp = Spectrum([v - mean for v in y], RATE)
    f0 = 440.0 * 2 ** ((note - 69) / 12)
    found = []
    for k in range(1, partials + 1):
        if k * f0 > limit:
            break
        f, m = sp.peak(k * f0)
        found.append((k, 1200 * math.log2(f / (k * f0)), m))
    subs = []
    for k in range(1, partials + 1 if between else 1):
        if (k - 0.5) * f0 > limit:
            break
        f, m = sp.peak((k - 0.5) * f0)
        subs.append((k - 0.5, 1200 * math.log2(f / ((k - 0.5) * f0)), m))
    top = max(m for _, _, m in found + subs)
    # One harmonic series through the partials at the played pitch that stand within 30 dB of
    # the strongest, weighted by their power.
    use = [(c, m * m) for _, c, m in found if m > 0.03 * top]
    wsum = sum(w for _, w in use)
    cents = sum(c * w for c, w in use) / wsum if wsum else 0.0
    db = lambda m: 20 * math.log10(max(m, 1e-12) / top)  # noqa: E731
    report = {"partials": [(k, round(c, 1), round(db(m), 1)) for k, c, m in found],
              "subharmonics": [(k, round(c, 1), round(db(m), 1)) for k, c, m in subs]}
    return note + cents / 100.0, report


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("wav")
    ap.add_argument("note", type=int)
    ap.add_argument("--from", dest="t0", type=float, default=0.3)
    ap.add_argument("--to", dest="t1", type=float, default=1.3)
    ap.add_argument("--partials", type=int, default=6)
    a = ap.parse_args()
    rate, x = read_wav_mono(a.wav)
    pitch, rep = measure(rate, x, a.note, a.t0, a.t1, a.partials)
    print(f"pitch {pitch:.3f} ({100 * (pitch - a.note):+.1f} cents from note {a.note})")
    for k, c, d in rep["partials"]:
        print(f"  partial {k:<4} {c:+7.1f} cents {d:7.1f} dB")
    for k, c, d in rep["subharmonics"]:
        print(f"  between {k:<4} {c:+7.1f} cents {d:7.1f} dB")


if __name__ == "__main__":
    main()
