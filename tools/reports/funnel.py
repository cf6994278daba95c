#!/usr/bin/env python3
"""The level funnel of one or many play runs, read from the records under <data>/sdk/.

  funnel.py [--out DIR] [--no-chart] DATA_DIR...

A DATA_DIR is a game data folder (it holds sdk/) or a folder of them (a simulated player base);
each data folder is one player. Prints the table, and writes funnel.md, funnel.json and (unless
--no-chart) funnel.png into --out. Exit 2 on a usage error or when no record is found.

The level events carry no level number: a player's level is one more than the level_end events
before it, counted from the data folder's first record (a fresh install starts at level 1).
"""
import argparse
import json
import os
import sys

LEVEL_EVENTS = ("level_start", "level_end", "ov_level_fail")
# Full-screen formats and the callback that marks an impression (the network pays on it).
SHOWN = {"interstitial_revenue_paid": "interstitial", "rewarded_revenue_paid": "rewarded"}


class Problems:
    """Lines that could not be read, kept with their file and line for the report."""

    def __init__(self):
        self.lines = []

    def add(self, path, number, what):
        self.lines.append(f"{path}:{number}: {what}")


def read_records(path, problems):
    """The JSON objects of a .jsonl file, one a line; a bad line is noted and skipped."""
    records = []
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        problems.add(path, 0, f"cannot read ({e.strerror})")
        return records
    lines = data.split(b"\n")
    cut_off = not data.endswith(b"\n")
    if not cut_off:
        lines.pop()  # the empty text after the last newline
    for number, raw in enumerate(lines, 1):
        if not raw.strip():
            continue
        try:
            record = json.loads(raw.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError) as e:
            last = cut_off and number == len(lines)
            problems.add(path, number, "cut-off record" if last else f"malformed record ({e})")
            continue
        if not isinstance(record, dict):
            problems.add(path, number, "malformed record (not a JSON object)")
            continue
        records.append(record)
    return records


def number(value, default=0.0):
    """A record's number; the stand-in for Adjust writes numbers as text, a non-finite one as null."""
    if isinstance(value, bool) or value is None:
        return default
    if isinstance(value, (int, float)):
        return float(value)
    try:
        return float(value)
    except (TypeError, ValueError):
        return default


def analytics_events(sdk, problems):
    """(name, params) of each analytics event. Firebase holds them with their types; when it never
    became ready they went to Adjust alone, as callback parameters."""
    events = []
    path = os.path.join(sdk, "firebase_events.jsonl")
    if os.path.isfile(path):
        for r in read_records(path, problems):
            params = r.get("params")
            events.append((r.get("name"), params if isinstance(params, dict) else {}))
    if any(name in LEVEL_EVENTS for name, _ in events):
        return events
    path = os.path.join(sdk, "adjust_events.jsonl")
    if not os.path.isfile(path):
        return events
    events = []
    for r in read_records(path, problems):
        params = r.get("callback_params")
        if isinstance(params, dict) and "event_name" in params:
            events.append((params["event_name"], params))
    return events


def data_folders(roots):
    """Each data folder under the given roots: a root holding sdk/ is one, else its sub-folders are."""
    found = []
    for root in roots:
        if os.path.isdir(os.path.join(root, "sdk")):
            found.append(root)
            continue
        for name in sorted(os.listdir(root)):
            sub = os.path.join(root, name)
            if os.path.isdir(os.path.join(sub, "sdk")):
                found.append(sub)
    return found


def new_level():
    return {"players": 0, "starts": 0, "completes": 0, "fails": 0, "retries": 0, "seconds": 0.0}


def add_player(report, folder, problems):
    """Adds one data folder's records to the report; False when it holds no record at all."""
    sdk = os.path.join(folder, "sdk")
    before = len(problems.lines)
    events = analytics_events(sdk, problems)
    mediation = []
    path = os.path.join(sdk, "mediation.jsonl")
    if os.path.isfile(path):
        mediation = read_records(path, problems)
    if not events and not mediation and len(problems.lines) == before:
        return False

    levels = report["levels"]
    level = 1
    open_level = None  # the level of a start not yet ended or failed
    started = set()
    play_time = 0.0
    for name, params in events:
        play_time = max(play_time, number(params.get("total_play_time")))
        if name not in LEVEL_EVENTS:
            continue
        row = levels.setdefault(level, new_level())
        if name == "level_start":
            row["starts"] += 1
            if level in started:
                row["retries"] += 1
            else:
                started.add(level)
                row["players"] += 1
            open_level = level
            continue
        # An end or a fail closes the attempt it follows; one with no start (a reward showroom)
        # still moves the player on but is no attempt of the level.
        if open_level == level:
            row["seconds"] += number(params.get("level_time"))
            row["completes" if name == "level_end" else "fails"] += 1
            open_level = None
        if name == "level_end":
            level += 1

    ads = report["ads"]
    for r in mediation:
        callback = r.get("callback")
        if callback in SHOWN:
            ads[SHOWN[callback]]["shown"] += 1
            ads[SHOWN[callback]]["revenue"] += number(r.get("revenue"))
        elif callback == "banner_revenue_paid":
            ads["banner"]["shown"] += 1
            ads["banner"]["revenue"] += number(r.get("revenue"))
    report["players"] += 1
    report["play_seconds"] += play_time
    return True


def build_report(roots, problems):
    report = {
        "players": 0,
        "play_seconds": 0.0,
        "levels": {},
        "ads": {k: {"shown": 0, "revenue": 0.0} for k in ("interstitial", "rewarded", "banner")},
    }
    for folder in data_folders(roots):
        add_player(report, folder, problems)
    report["levels"] = dict(sorted(report["levels"].items()))
    report["bad_lines"] = len(problems.lines)
    return report


def table(report):
    out = [f"players: {report['players']}, play time: {report['play_seconds']:.1f} s", ""]
    out.append("| level | players | starts | completes | fails | retries | completion | seconds |")
    out.append("|---:|---:|---:|---:|---:|---:|---:|---:|")
    for level, r in report["levels"].items():
        rate = f"{100.0 * r['completes'] / r['starts']:.0f} %" if r["starts"] else "-"
        out.append(f"| {level} | {r['players']} | {r['starts']} | {r['completes']} | {r['fails']} | "
                   f"{r['retries']} | {rate} | {r['seconds']:.1f} |")
    out += ["", "| ads | shown | revenue (USD) |", "|---|---:|---:|"]
    total = 0.0
    for kind, a in report["ads"].items():
        total += a["revenue"]
        out.append(f"| {kind} | {a['shown']} | {a['revenue']:.4f} |")
    out.append(f"| total | | {total:.4f} |")
    if report["bad_lines"]:
        out += ["", f"skipped lines: {report['bad_lines']}"]
    return "\n".join(out) + "\n"


def chart(report, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    levels = list(report["levels"])
    rows = list(report["levels"].values())
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(10, 7), sharex=True, height_ratios=(3, 1))
    width = 0.2
    for i, key in enumerate(("starts", "completes", "fails", "retries")):
        top.bar([x + (i - 1.5) * width for x in levels], [r[key] for r in rows], width, label=key)
    top.plot(levels, [r["players"] for r in rows], color="black", marker="o", label="players reaching")
    top.set_ylabel("count")
    top.set_title(f"Level funnel: {report['players']} players")
    top.legend()
    bottom.bar(levels, [r["seconds"] / max(r["players"], 1) for r in rows], color="gray")
    bottom.set_ylabel("seconds a player")
    bottom.set_xlabel("level")
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def main(argv):
    parser = argparse.ArgumentParser(prog="funnel", description=__doc__.splitlines()[0])
    parser.add_argument("data_dirs", nargs="+", metavar="DATA_DIR")
    parser.add_argument("--out", default=None, help="folder for funnel.md, funnel.json and funnel.png")
    parser.add_argument("--no-chart", action="store_true", help="write no funnel.png (no matplotlib needed)")
    args = parser.parse_args(argv)
    for root in args.data_dirs:
        if not os.path.isdir(root):
            print(f"funnel: {root}: no such folder", file=sys.stderr)
            return 2
    problems = Problems()
    report = build_report(args.data_dirs, problems)
    for line in problems.lines:
        print(f"funnel: {line}", file=sys.stderr)
    if report["players"] == 0:
        print(f"funnel: no records under {', '.join(args.data_dirs)} (expected <data>/sdk/*.jsonl)",
              file=sys.stderr)
        return 2
    text = table(report)
    sys.stdout.write(text)
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        with open(os.path.join(args.out, "funnel.md"), "w") as f:
            f.write(text)
        with open(os.path.join(args.out, "funnel.json"), "w") as f:
            json.dump(report, f, indent=1)
        if not args.no_chart:
            chart(report, os.path.join(args.out, "funnel.png"))
            print(f"funnel: wrote {os.path.join(args.out, 'funnel.png')}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
