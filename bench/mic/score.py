#!/usr/bin/env python3
"""Scores virandole-tool's microphone analysis on a set made by make_set.py.

  score.py SETDIR [--tool PATH] [--window 2048|4096] [--pitch-sensitivity S]
                  [--clap-sensitivities 0,1,...] [--only pitch|claps] [--show-wrong]
                  [--click-hints [--click-error-ms 15] [--seed 1]]

Pitch: every analysis whose window lies inside the tone counts; it is right when it names the
note nearest to the tone's mean pitch over the window and lies within 20 cents of that pitch.
Unvoiced input: the share of analyses that report a tone. Claps: detections are matched one to
one to the known onsets within 50 ms; precision, recall, F1 and the median onset error per
condition and clap sensitivity; a false clap within 40 ms of a metronome click counts as a
click taken for a clap. With --click-hints the detector is told the metronome's click moments,
as the rhythm exercise tells it those of the clicks it plays: the true moments of each file,
all moved by one random error of up to --click-error-ms (seeded per file), since the program
knows its output and input delays only approximately.
"""
import argparse
import bisect
import concurrent.futures as cf
import json
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TOOL = os.path.join(HERE, "..", "..", "build", "bin", "virandole-tool")


def run(tool, args):
    r = subprocess.run([tool] + args, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(args)}: {r.stderr.strip()}")
    return r.stdout


def mean_pitch(p, t0, t1, steps=64):
    """Mean pitch in MIDI units over [t0, t1] of a tone description."""
    base = 69 + 12 * math.log2(p["hz"] / 440.0)
    if not p["vib_cents"]:
        return base
    acc = 0.0
    for k in range(steps):
        t = t0 + (t1 - t0) * (k + 0.5) / steps
        acc += p["vib_cents"] * math.sin(2 * math.pi * p["vib_rate"] * t + p["vib_phase"])
    return base + acc / steps / 100.0


def score_pitch_file(tool, setdir, e, window, sens, detail):
    args = ["analyze", "pitch", os.path.join(setdir, e["file"]), "--window", str(window),
            "--sensitivity", str(sens)] + (["--detail"] if detail else [])
    out = run(tool, args)
    span = window / 11025.0
    rows = []
    for line in out.splitlines():
        parts = line.split()
        end = int(parts[0]) / 1000.0
        midi, cents = int(parts[1]), int(parts[2])
        rows.append((end, midi, cents, " ".join(parts[3:])))
    results = []
    for end, midi, cents, extra in rows:
        start = end - span
        if e["kind"] == "pitch":
            if start < e["start"] + 0.02 or end > e["end"] - 0.02:
                continue
            truth = mean_pitch(e["pitch"], start - e["start"], end - e["start"])
            note = round(truth)
            right = midi == note and abs(midi + cents / 100.0 - truth) <= 0.2
            kind = ("right" if right else "none" if midi == 0 else
                    "octave" if midi != note and abs(midi - note) % 12 == 0 and
                    abs(midi + cents / 100 - truth) % 12 < 0.5 or
                    abs(midi + cents / 100 - truth) % 12 > 11.5 else
                    "off" if midi == note else "wrong")
            results.append((kind, end, midi, cents, truth, extra))
        else:
            results.append(("tone" if midi else "none", end, midi, cents, None, extra))
    return e, results


def pct(a, b):
    return 100.0 * a / b if b else float("nan")


def report_pitch(setdir, files, tool, window, sens, show_wrong, jobs):
    cells, unvoiced, by_level, by_instrument, by_instrument_cond = {}, {}, {}, {}, {}
    with cf.ThreadPoolExecutor(jobs) as ex:
        futs = [ex.submit(score_pitch_file, tool, setdir, e, window, sens, show_wrong)
                for e in files if e["kind"] in ("pitch", "unvoiced")]
        for f in futs:
            e, res = f.result()
            bucket = (cells if e["kind"] == "pitch" else unvoiced).setdefault(
                (e["class"], e["cond"]), [])
            bucket.extend(res)
            if e["kind"] == "pitch":
                band = ("-40..-29 dBFS" if e["level_dbfs"] < -29 else
                        "-29..-17 dBFS" if e["level_dbfs"] < -17 else "-17..-6 dBFS")
                by_level.setdefault(band, []).extend(res)
                if "instrument" in e:
                    by_instrument.setdefault(e["instrument"], []).extend(res)
                    by_instrument_cond.setdefault((e["instrument"], e["cond"]), []).extend(res)
            if show_wrong and e["kind"] == "pitch":
                for kind, end, midi, cents, truth, extra in res:
                    if kind != "right":
                        print(f"  {e['file']} t={end:.3f} got {midi}{cents:+d} truth {truth:.2f}"
                              f" ({kind}) {extra}")
            if show_wrong and e["kind"] == "unvoiced":
                for kind, end, midi, cents, _, extra in res:
                    if kind == "tone":
                        print(f"  {e['file']} t={end:.3f} false tone {midi}{cents:+d} {extra}")
    print(f"\nPitch, window {window}, sensitivity {sens}: share of analyses right "
          f"(note and within 20 cents)")
    print(f"{'class':18} {'condition':8} {'frames':>6} {'right%':>7} {'none%':>6} "
          f"{'octave%':>7} {'off%':>6} {'wrong%':>6}")
    total = right = 0
    by_cond = {}
    for (cls, cond), res in sorted(cells.items()):
        n = len(res)
        c = {k: sum(1 for r in res if r[0] == k) for k in ("right", "none", "octave", "off",
                                                            "wrong")}
        total += n
        right += c["right"]
        bc = by_cond.setdefault(cond, [0, 0])
        bc[0] += n
        bc[1] += c["right"]
        print(f"{cls:18} {cond:8} {n:6d} {pct(c['right'], n):7.1f} {pct(c['none'], n):6.1f} "
              f"{pct(c['octave'], n):7.1f} {pct(c['off'], n):6.1f} {pct(c['wrong'], n):6.1f}")
    for cond, (n, r) in sorted(by_cond.items()):
        print(f"{'all voiced':18} {cond:8} {n:6d} {pct(r, n):7.1f}")
    print(f"{'all voiced':18} {'all':8} {total:6d} {pct(right, total):7.1f}")
    for name, groups in (("level of the tone", by_level), ("synthesizer instrument", by_instrument)):
        if groups:
            print(f"\nVoiced, by {name}: frames, right%")
            for k, res in sorted(groups.items()):
                n = len(res)
                print(f"  {k:22} {n:6d} {pct(sum(1 for r in res if r[0] == 'right'), n):7.1f}")
    if by_instrument_cond:
        conds = sorted({c for _, c in by_instrument_cond})
        print("\nSynthesizer instrument by condition: right%")
        print(f"  {'instrument':14}" + "".join(f" {c:>7}" for c in conds))
        for inst in sorted({i for i, _ in by_instrument_cond}):
            row = ""
            for c in conds:
                res = by_instrument_cond.get((inst, c), [])
                row += f" {pct(sum(1 for r in res if r[0] == 'right'), len(res)):7.1f}"
            print(f"  {inst:14}" + row)
    print("\nUnvoiced input: share of analyses reporting a tone")
    ftotal = fone = 0
    for (cls, _), res in sorted(unvoiced.items()):
        n = len(res)
        t = sum(1 for r in res if r[0] == "tone")
        ftotal += n
        fone += t
        print(f"{cls:18} {n:6d} {pct(t, n):7.1f}")
    print(f"{'all unvoiced':18} {ftotal:6d} {pct(fone, ftotal):7.1f}")


def match_claps(onsets, found, tol=0.05):
    """Greedy one-to-one matching by distance; returns (errors of matches, unmatched found)."""
    pairs = sorted((abs(f - o), i, j) for i, o in enumerate(onsets) for j, f in enumerate(found)
                   if abs(f - o) <= tol)
    used_o, used_f, errors = set(), set(), []
    for d, i, j in pairs:
        if i in used_o or j in used_f:
            continue
        used_o.add(i)
        used_f.add(j)
        errors.append(found[j] - onsets[i])
    return errors, [f for j, f in enumerate(found) if j not in used_f]


def click_hints(e, error_ms, seed):
    """The click moments the detector is told: the true ones, moved by one error per file."""
    rnd = random.Random(zlib.crc32(f"{seed}:{e['file']}".encode()))
    shift = rnd.uniform(-error_ms, error_ms) / 1000.0
    return [t + shift for t in e["clicks"]]


def clap_file(tool, setdir, e, sens, hints):
    args = ["analyze", "claps", os.path.join(setdir, e["file"]), "--sensitivity", str(sens)]
    if hints:
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("".join(f"{t:.6f}\n" for t in hints))
        try:
            out = run(tool, args + ["--clicks", f.name])
        finally:
            os.unlink(f.name)
    else:
        out = run(tool, args)
    return e, sens, [int(l) / 1000.0 for l in out.split()]


def report_claps(setdir, files, tool, sens_list, jobs, show_wrong, hints=None):
    """hints: None, or (error_ms, seed) to tell the detector the click moments."""
    stats = {}
    with cf.ThreadPoolExecutor(jobs) as ex:
        futs = [ex.submit(clap_file, tool, setdir, e, s,
                          click_hints(e, *hints) if hints and e["clicks"] else None)
                for e in files if e["kind"] == "claps" for s in sens_list]
        for f in futs:
            e, s, found = f.result()
            errors, extra = match_claps(e["onsets"], found)
            clicks = sorted(e["clicks"])
            from_clicks = 0
            for x in extra:
                k = bisect.bisect_left(clicks, x)
                near = [abs(x - clicks[i]) for i in (k - 1, k) if 0 <= i < len(clicks)]
                if near and min(near) <= 0.04:
                    from_clicks += 1
            st = stats.setdefault((e["cond"], s), {"tp": 0, "fp": 0, "fn": 0, "err": [],
                                                    "clickfp": 0})
            st["tp"] += len(errors)
            st["fp"] += len(extra)
            st["fn"] += len(e["onsets"]) - len(errors)
            st["err"] += errors
            st["clickfp"] += from_clicks
            if show_wrong and (extra or len(errors) < len(e["onsets"])):
                missed = [o for o in e["onsets"] if not any(abs(o - f) <= 0.05 for f in found)]
                print(f"  {e['file']} sens {s}: extra {[round(x, 3) for x in extra]} "
                      f"missed {missed}")
    seconds = {}
    for e in files:
        if e["kind"] == "claps":
            seconds[e["cond"]] = seconds.get(e["cond"], 0.0) + 7.0
    told = (f", told the click moments to within {hints[0]:g} ms" if hints else "")
    print(f"\nClaps (match within 50 ms; onset error |found - true|{told})")
    print(f"{'condition':22} {'sens':>4} {'claps':>5} {'prec%':>6} {'recall%':>7} {'F1%':>6} "
          f"{'med ms':>6} {'p95 ms':>6} {'false':>5} {'false/min':>9} {'clicks taken':>12}")
    for (cond, s), st in sorted(stats.items()):
        tp, fp, fn = st["tp"], st["fp"], st["fn"]
        errs = sorted(abs(x) * 1000 for x in st["err"])
        med = statistics.median(errs) if errs else float("nan")
        p95 = errs[min(len(errs) - 1, int(math.ceil(0.95 * len(errs))) - 1)] if errs else float("nan")
        fpm = fp * 60.0 / seconds[cond]
        if tp + fn:
            p, r = pct(tp, tp + fp), pct(tp, tp + fn)
            f1 = 2 * p * r / (p + r) if tp else 0.0
            print(f"{cond:22} {s:4d} {tp + fn:5d} {p:6.1f} {r:7.1f} {f1:6.1f} {med:6.2f} "
                  f"{p95:6.2f} {fp:5d} {fpm:9.1f} {st['clickfp']:12d}")
        else:  # nothing to find: only false claps count
            print(f"{cond:22} {s:4d} {0:5d} {'-':>6} {'-':>7} {'-':>6} {'-':>6} {'-':>6} "
                  f"{fp:5d} {fpm:9.1f} {st['clickfp']:12d}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("setdir")
    ap.add_argument("--tool", default=DEFAULT_TOOL)
    ap.add_argument("--window", type=int, default=2048)
    ap.add_argument("--pitch-sensitivity", type=int, default=3)
    ap.add_argument("--clap-sensitivities", default="0,1,2,3,4")
    ap.add_argument("--only", choices=["pitch", "claps"])
    ap.add_argument("--show-wrong", action="store_true")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--click-hints", action="store_true",
                    help="tell the clap detector the metronome's click moments")
    ap.add_argument("--click-error-ms", type=float, default=15.0)
    ap.add_argument("--seed", type=int, default=1, help="of the click moments' errors")
    a = ap.parse_args()
    with open(os.path.join(a.setdir, "manifest.json")) as f:
        files = json.load(f)["files"]
    if a.only != "claps":
        report_pitch(a.setdir, files, a.tool, a.window, a.pitch_sensitivity, a.show_wrong, a.jobs)
    if a.only != "pitch":
        sens = [int(s) for s in a.clap_sensitivities.split(",")]
        report_claps(a.setdir, files, a.tool, sens, a.jobs, a.show_wrong,
                     (a.click_error_ms, a.seed) if a.click_hints else None)


if __name__ == "__main__":
    main()
