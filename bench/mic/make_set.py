#!/usr/bin/env python3
"""Makes the microphone evaluation set: WAV files and manifest.json in OUTDIR.

  make_set.py OUTDIR [--seed N] [--per-cell N] [--synth-cmd "CMD"]

Pitch material (one sustained tone per file, between silence or noise): sines, harmonic tones
with a strong and with a weak or missing fundamental, odd-harmonic tones, sung vowels with
vibrato, jitter and formants, and tones of the built-in synthesizer for several instruments;
each clean and with white noise at 20 and 10 dB SNR, at levels from -40 to -6 dBFS. Unvoiced
material: white, pink and brown noise, fricatives, breath and plosive bursts. Clap sequences
with known onsets, loud and quiet, with and without metronome clicks leaking in, and the
metronome alone. Files use 16000, 22050, 44100 and 48000 Hz, as devices would.

--synth-cmd renders one instrument tone of the built-in synthesizer: it is run with
{program} {note} {seconds} {out} filled in, for example
  "build/bench/mic_render --program {program} --note {note} --seconds {seconds} --out {out}"
without it, the synthesizer tones are left out. Their truth is the pitch of the rendered
sound as tone_pitch.py measures it (in the played note's octave), not the note asked for.
--click-cmd renders a General MIDI percussion note ({note} {out}) as metronome sound (side
stick 37, cowbell 56, wood block 76, the metronome's own sounds), for example
  "build/bench/mic_render --drum --note {note} --seconds 0.3 --out {out}"
"""
import argparse
import json
import math
import os
import random
import shlex
import subprocess
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clap_set as C  # noqa: E402
import mic_eval_sounds as S  # noqa: E402
import tone_pitch  # noqa: E402
from tone_pitch import read_wav_mono  # noqa: E402

RATES = [16000, 22050, 44100, 48000]
LEAD, TONE, TAIL = 0.25, 1.6, 0.25
SYNTH_PROGRAMS = {  # General MIDI program: name, lowest and highest note
    0: ("piano", 36, 84), 24: ("nylon guitar", 40, 76), 40: ("violin", 55, 88),
    42: ("cello", 36, 67), 56: ("trumpet", 55, 82), 71: ("clarinet", 50, 82),
    73: ("flute", 60, 91), 19: ("church organ", 36, 84), 52: ("choir aahs", 48, 79),
    65: ("alto sax", 49, 80),
}


def write_wav(path, rate, x):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for v in x:
            s = int(round(max(-1.0, min(1.0, v)) * 32767))
            frames += s.to_bytes(2, "little", signed=True)
        w.writeframes(bytes(frames))


def add_noise(rnd, x, noise_dbfs, kind="white"):
    if noise_dbfs is None:
        return x
    nz = S.scale_to_dbfs((S.pink if kind == "pink" else S.white)(rnd, len(x)), noise_dbfs)
    return [a + b for a, b in zip(x, nz)]


def place(rate, tone, lead=LEAD, tail=TAIL):
    return [0.0] * int(rate * lead) + tone + [0.0] * int(rate * tail)


def pitch_entry(cls, cond, fname, rate, pitch, note, level, extra=None):
    e = {"kind": "pitch", "class": cls, "cond": cond, "file": fname, "rate": rate,
         "note": note, "pitch": pitch.to_dict(), "start": LEAD, "end": LEAD + TONE,
         "level_dbfs": level}
    if extra:
        e.update(extra)
    return e


def make_tone(cls, rnd, rate):
    """(samples of TONE seconds, Pitch, note, description) for a synthetic class."""
    lo, hi = {"sine": (40, 88), "harmonic": (36, 84), "weak_fundamental": (40, 84),
              "odd_harmonics": (45, 84), "voice": (40, 79)}[cls]
    note = rnd.randint(lo, hi)
    detune = rnd.uniform(-35, 35)
    vib = (0.0, 0.0)
    if cls == "voice" or (cls != "sine" and rnd.random() < 0.3):
        vib = (rnd.uniform(4.5, 6.5), rnd.uniform(15, 60)) if rnd.random() < 0.8 else (0.0, 0.0)
    p = S.Pitch(S.midi_hz(note + detune / 100.0), vib[0], vib[1], rnd.uniform(0, S.TWO_PI))
    phases = [rnd.uniform(0, S.TWO_PI) for _ in range(40)]
    desc = {}
    if cls == "sine":
        x = S.wavetable_tone(p, [1.0], phases, rate, TONE)
    elif cls == "harmonic":
        tilt = rnd.uniform(0.7, 1.3)
        amps = [1.0 / k ** tilt for k in range(1, 41)]
        x = S.wavetable_tone(p, amps, phases, rate, TONE)
    elif cls == "weak_fundamental":
        first = rnd.choice([0.0, 0.03, 0.06, 0.1])  # missing, -30, -24, -20 dB
        amps = [first, rnd.uniform(0.1, 0.4)] + [rnd.uniform(0.4, 1.0) / (1 + 0.15 * k)
                                                  for k in range(3, 41)]
        desc["fundamental"] = first
        x = S.wavetable_tone(p, amps, phases, rate, TONE)
    elif cls == "odd_harmonics":
        amps = [(1.0 / k if k % 2 else rnd.uniform(0, 0.05) / k) for k in range(1, 41)]
        x = S.wavetable_tone(p, amps, phases, rate, TONE)
    else:  # voice
        female = note >= 57 if rnd.random() < 0.8 else note >= 50
        vowel = rnd.choice(sorted(S.VOWELS))
        desc.update(vowel=vowel, female=female)
        x = S.voice(p, vowel, female, rate, TONE, rnd)
    return S.fade(x, rate, 15), p, note, desc


CONDITIONS = [("clean", None, "white"), ("snr20", 20, "white"), ("snr10", 10, "white"),
              ("pink20", 20, "pink"), ("pink10", 10, "pink")]


def make_pitch_set(out, rnd, per_cell, manifest):
    for cls in ["sine", "harmonic", "weak_fundamental", "odd_harmonics", "voice"]:
        for cond, snr, noise in CONDITIONS:
            for i in range(per_cell):
                rate = rnd.choice(RATES)
                tone, p, note, desc = make_tone(cls, rnd, rate)
                level = rnd.uniform(-40, -6)
                tone = S.scale_to_dbfs(tone, level)
                x = place(rate, tone)
                x = add_noise(rnd, x, None if snr is None else level - snr, noise)
                fname = f"pitch_{cls}_{cond}_{i:02d}.wav"
                write_wav(os.path.join(out, fname), rate, x)
                manifest.append(pitch_entry(cls, cond, fname, rate, p, note, level, desc))


def make_synth_set(out, rnd, per_cell, manifest, cmd):
    tmp = os.path.join(out, "_render.wav")
    programs = sorted(SYNTH_PROGRAMS)
    measured = {}  # (program, note): measured pitch, MIDI units
    for cond, snr, noise in CONDITIONS:
        # every instrument, and as many piano tones again (its decay makes it the hardest)
        count = per_cell * 2 + max(len(programs), per_cell)
        for i in range(count):
            prog = programs[i % len(programs)] if i < per_cell * 2 else 0
            name, lo, hi = SYNTH_PROGRAMS[prog]
            note = rnd.randint(lo, hi)
            args = [a.format(program=prog, note=note, seconds=TONE, out=tmp)
                    for a in shlex.split(cmd)]
            subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
            rate, x = read_wav_mono(tmp)
            # The truth is the pitch of the rendered sound, not the note asked for: samples of
            # a soundfont are not all in tune (its choir sings up to 39 cents flat). The played
            # note's octave, tuned as measured over the steady part.
            if (prog, note) not in measured:
                measured[(prog, note)] = tone_pitch.measure(rate, x, note, between=False)[0]
            pitch = measured[(prog, note)]
            # The tone proper: from its onset for TONE seconds (a piano or guitar decays).
            x = (x + [0.0] * int(rate * TONE))[:int(rate * TONE)]
            level = rnd.uniform(-40, -6)
            x = S.scale_to_dbfs(x, level)
            x = place(rate, S.fade(x, rate, 15))
            x = add_noise(rnd, x, None if snr is None else level - snr, noise)
            fname = f"pitch_synth_{cond}_{i:02d}.wav"
            write_wav(os.path.join(out, fname), rate, x)
            manifest.append(pitch_entry("synth", cond, fname, rate, S.Pitch(S.midi_hz(pitch)),
                                        note, level, {"instrument": name, "decays":
                                                      prog in (0, 24), "played_note": note,
                                                      "measured_cents": round(
                                                          100 * (pitch - note), 1)}))
    if os.path.exists(tmp):
        os.remove(tmp)


def make_unvoiced_set(out, rnd, per_kind, manifest):
    kinds = ["white", "pink", "brown", "hiss_s", "hush_sh", "breath", "plosives", "fan_hum",
             "claps", "clicks"]
    for kind in kinds:
        for i in range(per_kind):
            rate = rnd.choice(RATES)
            n = int(rate * 2.0)
            if kind == "white":
                x = S.white(rnd, n)
            elif kind == "pink":
                x = S.pink(rnd, n)
            elif kind == "brown":
                x = S.brown(rnd, n, rate)
            elif kind == "hiss_s":
                x = S.band_noise(rnd, n, rate, 3500, 7500)
            elif kind == "hush_sh":
                x = S.band_noise(rnd, n, rate, 1800, 5000)
            elif kind == "breath":
                x = S.band_noise(rnd, n, rate, 400, 2500)
                r = rnd.uniform(0.3, 0.8)
                x = [v * (0.6 + 0.4 * math.sin(S.TWO_PI * r * k / rate)) for k, v in enumerate(x)]
            elif kind == "plosives":
                x = [0.0] * n
                t = rnd.uniform(0.05, 0.2)
                while t < 1.9:
                    burst = S.band_noise(rnd, int(rate * rnd.uniform(0.01, 0.04)), rate,
                                         rnd.choice([300, 1000, 2500]), 5000)
                    s0 = int(t * rate)
                    for k, v in enumerate(burst):
                        if s0 + k < n:
                            x[s0 + k] += v * math.exp(-k / (0.008 * rate))
                    t += rnd.uniform(0.12, 0.4)
            elif kind in ("claps", "clicks"):  # claps or metronome clicks alone, in a quiet room
                x = S.scale_to_dbfs(S.pink(rnd, n), -75)
                t = rnd.uniform(0.05, 0.3)
                gap = rnd.uniform(0.15, 0.6)
                click = rnd.choice(["beep", "woodblock", "tick"])
                while t < 1.8:
                    c = (C.clap(rnd, rate, C.TIMBRES["tuning"]) if kind == "claps" else
                         S.click(click, rnd, rate))
                    C.mix(x, S.scale_to_dbfs(c, rnd.uniform(-3, 0), S.peak), int(t * rate))
                    t += gap
            else:  # broadband fan noise with a little mains hum below the pitch range
                x = S.pink(rnd, n)
                hum = 0.05 * S.rms(x) * 1.41
                x = [v + hum * math.sin(S.TWO_PI * 50 * k / rate) for k, v in enumerate(x)]
            level = rnd.uniform(-50, -10) if kind not in ("claps", "clicks") else rnd.uniform(-30, -1)
            x = S.scale_to_dbfs(x, level, S.peak if kind in ("claps", "clicks") else S.rms)
            fname = f"unvoiced_{kind}_{i:02d}.wav"
            write_wav(os.path.join(out, fname), rate, x)
            manifest.append({"kind": "unvoiced", "class": kind, "cond": "noise", "file": fname,
                             "rate": rate, "level_dbfs": level})


CLICK_CMD = ""
GM_CLICKS = {"gm_side_stick": 37, "gm_cowbell": 56, "gm_wood_block": 76}


def render_click(kind, rate, out):
    tmp = os.path.join(out, "_click.wav")
    args = [a.format(note=GM_CLICKS[kind], out=tmp) for a in shlex.split(CLICK_CMD)]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    r, x = read_wav_mono(tmp)
    os.remove(tmp)
    if r != rate:  # to the file's rate: band-limited first, then interpolated linearly
        for _ in range(3):
            x = S.Biquad("lowpass", 0.42 * min(r, rate), 0.707, r).run(x)
        out_n = int(len(x) * rate / r)
        y = []
        for i in range(out_n):
            pos = i * r / rate
            j = int(pos)
            a = x[min(j, len(x) - 1)]
            b = x[min(j + 1, len(x) - 1)]
            y.append(a + (b - a) * (pos - j))
        x = y
    lp = S.Biquad("lowpass", 6000, 0.707, rate)  # small loudspeaker
    hp = S.Biquad("highpass", 250, 0.707, rate)
    return hp.run(lp.run(x))


def make_clap_file(rnd, rate, loud, bleed, claps_on, out):
    seconds = 7.0
    n = int(rate * seconds)
    x = S.scale_to_dbfs(S.pink(rnd, n), rnd.uniform(-72, -60))
    tempo = rnd.uniform(60, 140)
    beat = 60.0 / tempo
    clap_peak = rnd.uniform(-6, -1) if loud else rnd.uniform(-32, -22)
    click_rel = rnd.uniform(-24, -12)  # metronome peak below the claps
    kinds = ["beep", "woodblock", "tick"] + (sorted(GM_CLICKS) if CLICK_CMD else [])
    click_kind = rnd.choice(kinds)
    rendered = render_click(click_kind, rate, out) if click_kind in GM_CLICKS else None
    fixed = None if rendered else S.click(click_kind, rnd, rate)  # the same sound every beat
    clicks, onsets = [], []
    if bleed:
        t = 0.3
        accent = 0
        while t < seconds - 0.2:
            c = list(rendered) if rendered else list(fixed)
            c = S.scale_to_dbfs(c, clap_peak + click_rel + (3 if accent % 4 == 0 else 0), S.peak)
            s0 = int(t * rate)
            for k, v in enumerate(c):
                if s0 + k < n:
                    x[s0 + k] += v
            clicks.append(round(t, 5))
            t += beat
            accent += 1
    if claps_on:
        t = 0.3 + 4 * beat  # after a lead-in bar
        last = -1.0
        while t < seconds - 0.4:
            if rnd.random() < 0.55:
                when = max(0.05, t + rnd.gauss(0, 0.015))
                if when - last >= 0.15:
                    c = S.scale_to_dbfs(S.clap(rnd, rate), clap_peak + rnd.uniform(-3, 0), S.peak)
                    s0 = int(round(when * rate))
                    for k, v in enumerate(c):
                        if s0 + k < n:
                            x[s0 + k] += v
                    onsets.append(round(s0 / rate, 5))
                    last = when
            t += beat / 2
    return x, onsets, clicks, {"tempo": tempo, "clap_peak_dbfs": clap_peak,
                               "click_rel_db": click_rel, "click": click_kind}


def make_clap_set(out, rnd, per_cell, manifest):
    for cond, loud, bleed, claps_on in [("loud", True, False, True), ("loud_metronome", True, True, True),
                                        ("quiet", False, False, True),
                                        ("quiet_metronome", False, True, True),
                                        ("metronome_loud_room", True, True, False),
                                        ("metronome_quiet_room", False, True, False)]:
        for i in range(per_cell):
            rate = rnd.choice(RATES[1:])
            x, onsets, clicks, desc = make_clap_file(rnd, rate, loud, bleed, claps_on, out)
            fname = f"claps_{cond}_{i:02d}.wav"
            write_wav(os.path.join(out, fname), rate, x)
            e = {"kind": "claps", "class": "claps", "cond": cond, "file": fname, "rate": rate,
                 "onsets": onsets, "clicks": clicks, "loud": loud}
            e.update(desc)
            manifest.append(e)


def make_room_clap_set(out, rnd, per_cell, manifest, part, conditions=None, seed=None):
    """The claps in many rooms (clap_set.py), and the sounds that must give no clap. With
    conditions, only those, each from a generator of its own seeded by seed and its name (so
    that a condition's files do not depend on which others are made)."""
    def click_maker(r, rate):
        kinds = ["beep", "woodblock", "tick"] + (sorted(GM_CLICKS) if CLICK_CMD else [])
        kind = r.choice(kinds)
        # A metronome plays the same sound on every beat.
        sound = render_click(kind, rate, out) if kind in GM_CLICKS else S.click(kind, r, rate)
        return kind, lambda: list(sound)

    for cond in C.CONDITIONS:
        if conditions is not None:
            if cond[0] not in conditions:
                continue
            rnd = random.Random(f"{seed}:{cond[0]}")
        for i in range(per_cell):
            rate = rnd.choice(RATES)
            x, onsets, clicks, desc = C.make_file(rnd, rate, cond, part, click_maker)
            fname = f"room_{cond[0]}_{i:02d}.wav"
            write_wav(os.path.join(out, fname), rate, x)
            e = {"kind": "claps", "class": "room", "cond": cond[0], "file": fname, "rate": rate,
                 "onsets": onsets, "clicks": clicks, "part": part}
            e.update(desc)
            manifest.append(e)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("outdir")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--per-cell", type=int, default=12, help="files per class and condition")
    ap.add_argument("--synth-cmd", default="")
    ap.add_argument("--click-cmd", default="")
    ap.add_argument("--part", choices=["tuning", "heldout"], default="tuning",
                    help="which clap timbres and rooms (heldout: those kept aside)")
    ap.add_argument("--only", choices=["pitch", "claps"])
    ap.add_argument("--conditions", help="comma-separated room clap conditions to make alone "
                    "(claps only; each seeded by --seed and its name)")
    a = ap.parse_args()
    conditions = a.conditions.split(",") if a.conditions else None
    unknown = set(conditions or []) - {c[0] for c in C.CONDITIONS}
    if unknown:
        ap.error(f"unknown conditions: {', '.join(sorted(unknown))}")
    global CLICK_CMD
    CLICK_CMD = a.click_cmd
    os.makedirs(a.outdir, exist_ok=True)
    rnd = random.Random(a.seed)
    manifest = []
    if conditions:
        make_room_clap_set(a.outdir, rnd, max(3, a.per_cell // 2), manifest, a.part, conditions,
                           a.seed)
    elif a.only != "claps":
        make_pitch_set(a.outdir, rnd, a.per_cell, manifest)
        if a.synth_cmd:
            make_synth_set(a.outdir, rnd, a.per_cell, manifest, a.synth_cmd)
        make_unvoiced_set(a.outdir, rnd, max(3, a.per_cell // 2), manifest)
    if a.only != "pitch" and not conditions:
        make_clap_set(a.outdir, rnd, max(3, a.per_cell // 2), manifest)
        make_room_clap_set(a.outdir, rnd, max(3, a.per_cell // 2), manifest, a.part)
    with open(os.path.join(a.outdir, "manifest.json"), "w") as f:
        json.dump({"seed": a.seed, "part": a.part, "files": manifest}, f, indent=1)
    print(f"{len(manifest)} files in {a.outdir}")


if __name__ == "__main__":
    main()
