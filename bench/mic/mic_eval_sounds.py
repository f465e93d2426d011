"""Sound makers for the microphone evaluation set: tones, voices, noises, claps and clicks.

Standard library only. Every maker takes a random.Random and a sample rate and returns a list
of floats (full scale +-1.0); levels are set by the caller.
"""
import math
import random

TWO_PI = 2.0 * math.pi


def midi_hz(m, ref=440.0):
    return ref * 2.0 ** ((m - 69) / 12.0)


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x))) if x else 0.0


def scale_to_dbfs(x, dbfs, measure=rms):
    level = measure(x)
    if level <= 0:
        return x
    g = 10 ** (dbfs / 20.0) / level
    return [v * g for v in x]


def peak(x):
    return max((abs(v) for v in x), default=0.0)


def fade(x, rate, ms=10):
    n = min(len(x) // 2, int(rate * ms / 1000))
    for i in range(n):
        g = 0.5 - 0.5 * math.cos(math.pi * i / n)
        x[i] *= g
        x[-1 - i] *= g
    return x


class Pitch:
    """Instantaneous frequency: base Hz with a vibrato (rate Hz, depth cents, phase)."""

    def __init__(self, hz, vib_rate=0.0, vib_cents=0.0, vib_phase=0.0):
        self.hz, self.vib_rate, self.vib_cents, self.vib_phase = hz, vib_rate, vib_cents, vib_phase

    def cents_at(self, t):
        """Cents above base at time t."""
        if not self.vib_cents:
            return 0.0
        return self.vib_cents * math.sin(TWO_PI * self.vib_rate * t + self.vib_phase)

    def hz_at(self, t):
        return self.hz * 2 ** (self.cents_at(t) / 1200.0)

    def to_dict(self):
        return {"hz": self.hz, "vib_rate": self.vib_rate, "vib_cents": self.vib_cents,
                "vib_phase": self.vib_phase}


def wavetable_tone(pitch, amps, phases, rate, seconds, jitter=0.0, shimmer=0.0, rnd=None,
                   table_size=4096):
    """Additive tone from one period table (harmonic k has amps[k-1], phases[k-1]); harmonics
    above 5.4 kHz (or the rate's Nyquist) are left out for the base pitch."""
    limit = min(5400.0, 0.45 * rate)
    table = [0.0] * (table_size + 1)
    for k, (a, ph) in enumerate(zip(amps, phases), start=1):
        if a == 0 or k * pitch.hz * 2 ** (abs(pitch.vib_cents) / 1200.0) > limit:
            continue
        for i in range(table_size):
            table[i] += a * math.sin(TWO_PI * k * i / table_size + ph)
    table[table_size] = table[0]
    n = int(rate * seconds)
    out = [0.0] * n
    phase = 0.0
    jit = 1.0
    amp = 1.0
    for i in range(n):
        t = i / rate
        f = pitch.hz_at(t) * jit
        pos = phase * table_size
        j = int(pos)
        out[i] = amp * (table[j] + (table[j + 1] - table[j]) * (pos - j))
        phase += f / rate
        if phase >= 1.0:
            phase -= 1.0
            if rnd is not None:
                jit = 1.0 + rnd.gauss(0, jitter) if jitter else 1.0
                amp = 1.0 + rnd.gauss(0, shimmer) if shimmer else 1.0
    return out


class Biquad:
    """RBJ cookbook filters."""

    def __init__(self, kind, f, q, rate, gain_db=0.0):
        w = TWO_PI * min(f, 0.49 * rate) / rate
        c, s = math.cos(w), math.sin(w)
        alpha = s / (2 * q)
        if kind == "bandpass":
            b = [alpha, 0.0, -alpha]
        elif kind == "lowpass":
            b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
        elif kind == "highpass":
            b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
        else:
            raise ValueError(kind)
        a = [1 + alpha, -2 * c, 1 - alpha]
        self.b = [v / a[0] for v in b]
        self.a = [1.0, a[1] / a[0], a[2] / a[0]]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, x):
        b0, b1, b2 = self.b
        _, a1, a2 = self.a
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        out = [0.0] * len(x)
        for i, v in enumerate(x):
            y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, v, y1, y
            out[i] = y
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def resonator(x, f, bw, rate):
    """Klatt formant resonator, unity gain at 0 Hz."""
    T = 1.0 / rate
    c = -math.exp(-TWO_PI * bw * T)
    b = 2 * math.exp(-math.pi * bw * T) * math.cos(TWO_PI * f * T)
    a = 1 - b - c
    y1 = y2 = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y = a * v + b * y1 + c * y2
        y2, y1 = y1, y
        out[i] = y
    return out


VOWELS = {  # formant frequencies of an adult male voice
    "a": (730, 1090, 2440, 3400),
    "e": (530, 1840, 2480, 3500),
    "i": (270, 2290, 3010, 3500),
    "o": (570, 840, 2410, 3300),
    "u": (300, 870, 2240, 3300),
}


def voice(pitch, vowel, female, rate, seconds, rnd):
    """A sung vowel: Rosenberg glottal pulses with jitter and shimmer, lip radiation, breath
    noise on the open phase, four formants."""
    n = int(rate * seconds)
    src = [0.0] * n
    phase = 0.0
    jit, amp = 1.0, 1.0
    tp, tn = 0.4, 0.16
    breath = rnd.uniform(0.02, 0.08)
    prev = 0.0
    for i in range(n):
        f = pitch.hz_at(i / rate) * jit
        if phase < tp:
            g = 0.5 * (1 - math.cos(math.pi * phase / tp))
        elif phase < tp + tn:
            g = math.cos(math.pi * (phase - tp) / (2 * tn))
        else:
            g = 0.0
        g = amp * g + breath * g * rnd.gauss(0, 1)
        src[i] = g - prev  # lip radiation: a first difference
        prev = g
        phase += f / rate
        if phase >= 1.0:
            phase -= 1.0
            jit = 1.0 + rnd.gauss(0, 0.004)
            amp = 1.0 + rnd.gauss(0, 0.04)
    scale = 1.17 if female else 1.0
    out = src
    for k, fm in enumerate(VOWELS[vowel]):
        out = resonator(out, fm * scale * rnd.uniform(0.95, 1.05), 60 + 25 * k, rate)
    return out


def white(rnd, n):
    return [rnd.gauss(0, 1) for _ in range(n)]


def pink(rnd, n):
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0
    out = [0.0] * n
    for i in range(n):
        w = rnd.gauss(0, 1)
        b0 = 0.99886 * b0 + w * 0.0555179
        b1 = 0.99332 * b1 + w * 0.0750759
        b2 = 0.96900 * b2 + w * 0.1538520
        b3 = 0.86650 * b3 + w * 0.3104856
        b4 = 0.55000 * b4 + w * 0.5329522
        b5 = -0.7616 * b5 - w * 0.0168980
        out[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362
        b6 = w * 0.115926
    return out


def brown(rnd, n, rate):
    y = 0.0
    leak = math.exp(-TWO_PI * 20 / rate)
    out = [0.0] * n
    for i in range(n):
        y = leak * y + rnd.gauss(0, 1)
        out[i] = y
    return out


def band_noise(rnd, n, rate, lo, hi):
    x = white(rnd, n)
    x = Biquad("highpass", lo, 0.707, rate).run(x)
    x = Biquad("highpass", lo, 0.707, rate).run(x)
    x = Biquad("lowpass", hi, 0.707, rate).run(x)
    return Biquad("lowpass", hi, 0.707, rate).run(x)


def clap(rnd, rate):
    """One hand clap: a short noise burst through the resonance of the cupped hands, often a
    second smaller burst a few ms later, then the room's decay. Starts at sample 0."""
    n = int(rate * 0.25)
    out = [0.0] * n
    centre = rnd.uniform(900, 2200)
    bp = Biquad("bandpass", centre, rnd.uniform(1.2, 3.0), rate)
    tau = rnd.uniform(0.003, 0.009)
    rise = rnd.uniform(0.0002, 0.0008)
    bursts = [(0.0, 1.0)]
    if rnd.random() < 0.6:
        bursts.append((rnd.uniform(0.002, 0.006), rnd.uniform(0.3, 0.8)))
    exc = [0.0] * n
    for start, gain in bursts:
        s0 = int(start * rate)
        for i in range(s0, min(n, s0 + int(0.06 * rate))):
            t = (i - s0) / rate
            env = min(1.0, t / rise) * math.exp(-t / tau)
            exc[i] += gain * env * rnd.gauss(0, 1)
    res = bp.run(exc)
    wide = rnd.uniform(0.3, 0.7)
    for i in range(n):
        out[i] = res[i] * 4 + wide * exc[i]
    room_tau = rnd.uniform(0.03, 0.09)
    room = rnd.uniform(0.03, 0.1)
    lp = Biquad("lowpass", 3000, 0.707, rate)
    tail = lp.run(white(rnd, n))
    for i in range(n):
        t = i / rate
        out[i] += room * min(1.0, t / 0.003) * math.exp(-t / room_tau) * tail[i]
    return out


def click(kind, rnd, rate):
    """A metronome sound as it leaks from a loudspeaker into the microphone."""
    n = int(rate * 0.12)
    out = [0.0] * n
    if kind == "beep":
        f = rnd.choice([880, 1000, 1500, 2000])
        for i in range(int(rate * 0.03)):
            t = i / rate
            out[i] = math.sin(TWO_PI * f * t) * math.exp(-t / 0.012) * min(1.0, t / 0.0005)
    elif kind == "woodblock":
        modes = [(rnd.uniform(600, 900), 0.015, 1.0), (rnd.uniform(1700, 2300), 0.008, 0.6)]
        for i in range(n):
            t = i / rate
            out[i] = sum(a * math.sin(TWO_PI * f * t) * math.exp(-t / d) for f, d, a in modes)
    elif kind == "tick":
        x = [0.0] * n
        x[0] = 1.0
        x[1] = -0.6
        out = resonator(x, rnd.uniform(2500, 3500), 400, rate)
        out = [v * 20 for v in out]
    else:
        raise ValueError(kind)
    lp = Biquad("lowpass", 6000, 0.707, rate)  # small loudspeaker
    hp = Biquad("highpass", 250, 0.707, rate)
    return hp.run(lp.run(out))
