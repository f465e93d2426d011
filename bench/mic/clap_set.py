"""The clap part of the microphone evaluation set: clap sequences in many rooms, with known
onsets, and sounds that must give no clap at all.

Standard library only. Two parts are made from one description: "tuning" (the set the
detector was tuned on) and "heldout" (other seeds, other clap timbres, other rooms), which
is kept aside and only scored.

Levels: a clap's level is the peak of its samples (dBFS). The clap-to-noise ratio (CNR) is
the RMS of the claps' first 10 ms over the RMS of the noise, both over the file's full band.
Metronome clicks are placed by their peak under the peak level of the claps.
"""
import math

import mic_eval_sounds as S

SECONDS = 7.0

# Clap timbres: the band of the cupped hands, its Q, the burst's decay, how often a second
# burst follows, the share of broadband noise, and the small room of the hands themselves.
TIMBRES = {
    "tuning": dict(centre=(900, 2200), q=(1.2, 3.0), tau=(0.003, 0.009), second=0.6,
                   wide=(0.3, 0.7), room_tau=(0.03, 0.09)),
    "heldout": dict(centre=(600, 3200), q=(0.8, 4.0), tau=(0.002, 0.012), second=0.4,
                    wide=(0.15, 1.0), room_tau=(0.02, 0.12)),
}
# Rooms of the reverberant conditions: direct-to-reverberant ratio (dB) and early echoes
# (count, delay range s, gain range).
ROOMS = {
    "tuning": dict(drr=(0.0, 6.0), echoes=(2, 5), delay=(0.004, 0.035), gain=(0.15, 0.45)),
    "heldout": dict(drr=(-2.0, 4.0), echoes=(3, 7), delay=(0.003, 0.045), gain=(0.1, 0.5)),
}


def clap(rnd, rate, t):
    """One hand clap of timbre t: a short noise burst through the resonance of the hands,
    often a second smaller burst a few ms later, then the hands' own short decay."""
    n = int(rate * 0.25)
    bp = S.Biquad("bandpass", rnd.uniform(*t["centre"]), rnd.uniform(*t["q"]), rate)
    tau = rnd.uniform(*t["tau"])
    rise = rnd.uniform(0.0002, 0.0008)
    bursts = [(0.0, 1.0)]
    if rnd.random() < t["second"]:
        bursts.append((rnd.uniform(0.002, 0.006), rnd.uniform(0.3, 0.8)))
    exc = [0.0] * n
    for start, gain in bursts:
        s0 = int(start * rate)
        for i in range(s0, min(n, s0 + int(0.06 * rate))):
            u = (i - s0) / rate
            exc[i] += gain * min(1.0, u / rise) * math.exp(-u / tau) * rnd.gauss(0, 1)
    res = bp.run(exc)
    wide = rnd.uniform(*t["wide"])
    out = [res[i] * 4 + wide * exc[i] for i in range(n)]
    room_tau = rnd.uniform(*t["room_tau"])
    room = rnd.uniform(0.03, 0.1)
    tail = S.Biquad("lowpass", 3000, 0.707, rate).run(S.white(rnd, n))
    for i in range(n):
        u = i / rate
        out[i] += room * min(1.0, u / 0.003) * math.exp(-u / room_tau) * tail[i]
    return out


def reverberate(rnd, rate, x, rt60, room):
    """x in a room: early echoes (delayed copies) and a late tail of decaying noise whose
    energy against the direct sound is the room's direct-to-reverberant ratio."""
    energy = sum(v * v for v in x)
    n = len(x) + int(rate * (rt60 * 1.2 + 0.05))
    out = x + [0.0] * (n - len(x))
    for _ in range(rnd.randint(*room["echoes"])):
        d = int(rnd.uniform(*room["delay"]) * rate)
        g = rnd.uniform(*room["gain"]) * rnd.choice([1, -1])
        for i, v in enumerate(x):
            if d + i < n:
                out[d + i] += g * v
    drr = rnd.uniform(*room["drr"])
    pre = int(0.006 * rate)
    m = n - pre
    decay = 6.91 / (rt60 * rate)
    tail = S.Biquad("lowpass", rnd.uniform(3000, 6000), 0.707, rate).run(S.white(rnd, m))
    env = [math.exp(-decay * i) * min(1.0, i / (0.004 * rate)) for i in range(m)]
    tail = [a * b for a, b in zip(tail, env)]
    t_energy = sum(v * v for v in tail)
    g = math.sqrt(energy / max(t_energy, 1e-12) * 10 ** (-drr / 10))
    for i, v in enumerate(tail):
        out[pre + i] += g * v
    return out


def short_rms(x, rate):
    return S.rms(x[:int(0.01 * rate)])


def mix(x, y, s0):
    n = len(x)
    for k, v in enumerate(y):
        if 0 <= s0 + k < n:
            x[s0 + k] += v


def clap_times(rnd, kind):
    """Clap onsets (s) of a sequence: 'grid' (eighths at 60..140 bpm, some left out),
    'slow' (one clap per 1.0..1.6 s), 'fast' (100..160 ms apart, each interval 4 % off at random), or ('pair', gap)."""
    times = []
    if kind == "grid":
        beat = 60.0 / rnd.uniform(60, 140)
        t = 0.3 + 4 * beat
        last = -1.0
        while t < SECONDS - 0.4:
            if rnd.random() < 0.55:
                when = max(0.05, t + rnd.gauss(0, 0.015))
                if when - last >= 0.15:
                    times.append(when)
                    last = when
            t += beat / 2
        return times, beat
    if kind == "slow":
        t = rnd.uniform(0.4, 0.8)
        while t < SECONDS - 0.5:
            times.append(t)
            t += rnd.uniform(1.0, 1.6)
        return times, None
    if kind == "fast":
        t = rnd.uniform(0.3, 0.5)
        gap = rnd.uniform(0.1, 0.16)
        while t < SECONDS - 0.4:
            times.append(t)
            t += gap * (1 + max(-0.15, min(0.15, rnd.gauss(0, 0.04))))  # as a person keeps time
        return times, None
    _, gap = kind
    t = rnd.uniform(0.3, 0.6)
    while t < SECONDS - 0.5:
        times += [t, t + gap * rnd.uniform(0.95, 1.05)]
        t += rnd.uniform(0.55, 0.8)
    return times, None


def voice_phrase(rnd, rate, seconds):
    """Singing: a phrase of sung notes with attacks, glides between some, vibrato."""
    out = []
    while len(out) < rate * seconds:
        note = rnd.randint(45, 76)
        dur = rnd.uniform(0.25, 0.9)
        p = S.Pitch(S.midi_hz(note + rnd.uniform(-0.3, 0.3)), rnd.uniform(4.5, 6.5),
                    rnd.uniform(0, 50), rnd.uniform(0, S.TWO_PI))
        x = S.voice(p, rnd.choice(sorted(S.VOWELS)), note >= 57, rate, dur, rnd)
        x = S.fade(x, rate, rnd.choice([5, 15, 40]))
        x = S.scale_to_dbfs(x, rnd.uniform(-4, 0))
        out += x + [0.0] * int(rate * rnd.choice([0.0, 0.0, 0.05, 0.2]))
    return out[:int(rate * seconds)]


# condition: (clap sequence or None, clap peak range dBFS, room noise, extra)
#   room noise: ("quiet",) | ("white"|"pink", CNR dB) | ("rising",)
#   extra: None | ("reverb", rt60) | ("metronome",) | ("singing",)
CONDITIONS = [
    ("quiet_-6dBFS", "grid", (-7.5, -4.5), ("quiet",), None),
    ("quiet_-18dBFS", "grid", (-19.5, -16.5), ("quiet",), None),
    ("quiet_-30dBFS", "grid", (-31.5, -28.5), ("quiet",), None),
    ("quiet_-36dBFS", "grid", (-37.5, -34.5), ("quiet",), None),
    ("quiet_-42dBFS", "grid", (-43.5, -40.5), ("quiet",), None),
    ("white_cnr30", "grid", (-20, -3), ("white", 30), None),
    ("white_cnr20", "grid", (-20, -3), ("white", 20), None),
    ("white_cnr10", "grid", (-20, -3), ("white", 10), None),
    ("pink_cnr30", "grid", (-20, -3), ("pink", 30), None),
    ("pink_cnr20", "grid", (-20, -3), ("pink", 20), None),
    ("pink_cnr10", "grid", (-20, -3), ("pink", 10), None),
    ("reverb_rt0.3", "grid", (-24, -3), ("quiet",), ("reverb", 0.3)),
    ("reverb_rt0.6", "grid", (-24, -3), ("quiet",), ("reverb", 0.6)),
    ("reverb_rt1.0", "grid", (-24, -3), ("quiet",), ("reverb", 1.0)),
    ("pairs_25ms", ("pair", 0.025), (-24, -3), ("quiet",), None),
    ("pairs_40ms", ("pair", 0.040), (-24, -3), ("quiet",), None),
    ("pairs_60ms", ("pair", 0.060), (-24, -3), ("quiet",), None),
    ("pairs_90ms", ("pair", 0.090), (-24, -3), ("quiet",), None),
    ("pairs_120ms", ("pair", 0.120), (-24, -3), ("quiet",), None),
    ("slow", "slow", (-30, -3), ("quiet",), None),
    ("fast", "fast", (-30, -3), ("quiet",), None),
    ("fast_reverb_rt0.6", "fast", (-24, -3), ("quiet",), ("reverb", 0.6)),
    ("claps_over_metronome", "grid", (-24, -3), ("quiet",), ("metronome",)),
    ("metronome_alone", None, (-24, -3), ("quiet",), ("metronome",)),
    ("singing_alone", None, (-30, -6), ("quiet",), ("singing",)),
    ("rising_noise_alone", None, (-30, -6), ("rising",), None),
]


def make_file(rnd, rate, cond, part, click_maker):
    name, seq, peak_range, noise, extra = cond
    n = int(rate * SECONDS)
    x = [0.0] * n
    timbre, room = TIMBRES[part], ROOMS[part]
    level = rnd.uniform(*peak_range)
    desc = {"clap_peak_dbfs": round(level, 2)}
    onsets, clicks, shorts = [], [], []
    beat = None
    if seq is not None:
        times, beat = clap_times(rnd, seq)
        for when in times:
            c = S.scale_to_dbfs(clap(rnd, rate, timbre), level + rnd.uniform(-3, 0), S.peak)
            shorts.append(short_rms(c, rate))
            if extra and extra[0] == "reverb":
                c = reverberate(rnd, rate, c, extra[1], room)
            s0 = int(round(when * rate))
            mix(x, c, s0)
            onsets.append(round(s0 / rate, 5))
    if extra and extra[0] == "metronome":
        beat = beat or 60.0 / rnd.uniform(60, 140)
        rel = rnd.uniform(-12, -6)
        kind, make = click_maker(rnd, rate)
        desc.update(click=kind, click_rel_db=round(rel, 2))
        t, accent = 0.3, 0
        while t < SECONDS - 0.2:
            c = S.scale_to_dbfs(make(), level + min(-6.0, rel + (3 if accent % 4 == 0 else 0)),
                                S.peak)
            mix(x, c, int(t * rate))
            clicks.append(round(t, 5))
            t += beat
            accent += 1
    if extra and extra[0] == "singing":
        v = voice_phrase(rnd, rate, SECONDS)
        v = S.scale_to_dbfs(v, level, S.peak)
        x = [a + b for a, b in zip(x, v)]
    ref = sum(shorts) / len(shorts) if shorts else 10 ** (level / 20) * 0.3
    if noise[0] == "quiet":
        nz = S.scale_to_dbfs(S.pink(rnd, n), rnd.uniform(-78, -68))
    elif noise[0] == "rising":
        start, rise = rnd.uniform(-75, -60), rnd.uniform(20, 35)
        nz = S.pink(rnd, n) if rnd.random() < 0.5 else S.white(rnd, n)
        nz = S.scale_to_dbfs(nz, start)
        nz = [v * 10 ** (rise * i / n / 20) for i, v in enumerate(nz)]
        desc["rise_db"] = round(rise, 1)
    else:
        kind, cnr = noise
        nz = S.white(rnd, n) if kind == "white" else S.pink(rnd, n)
        nz = S.scale_to_dbfs(nz, 20 * math.log10(ref) - cnr)
        desc["cnr_db"] = cnr
    x = [a + b for a, b in zip(x, nz)]
    return x, onsets, clicks, desc
