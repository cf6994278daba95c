#!/usr/bin/env python3
"""Difficulty of every level of the level tables, from autoplay runs with a player's aim.

  difficulty.py --binary STRETCHY [--table NAME]... [--runs N] [--jobs J] [--shard I/N] [--out DIR]
  difficulty.py --merge SHARD.jsonl... [--out DIR]

Each level of a table is played --runs times headless, each run with its own seed, by the bot aiming
as config/human_aim.json says. The runs go to J processes at once (default: the cores this process
may use). --shard I/N plays the I-th of N shares of the runs and writes them to
shard-I-of-N.jsonl; --merge joins shard files into the same tables and charts an unsharded run writes.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# A run longer than this (game seconds) counts as lost: the bot is not getting anywhere.
RUN_SECONDS = 90
# A win rate that rises by more than this from one level to the next, or falls by more, is marked.
RISE = 0.15
DROP = 0.30


RUN_KEYS = {"table", "position", "level", "seed", "won", "punches", "seconds"}


class BadInput(Exception):
    """A wrong table name or shard file: printed, and the command exits 2."""


def tables_of(assets, names):
    """{table name: [level name, ...]} of the named tables, or of every table under assets/LevelTables."""
    folder = os.path.join(assets, "LevelTables")
    if not names:
        names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".txt"))
    tables = {}
    for name in names:
        path = os.path.join(folder, name + ".txt")
        if not os.path.isfile(path):
            known = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".txt"))
            raise BadInput(f"no level table '{name}' (tables: {', '.join(known)})")
        with open(path) as f:
            tables[name] = [line.strip() for line in f if line.strip()]
    return tables


def work(tables, runs, first):
    """Every run to make, in a fixed order, so shards and a whole run share out the same list."""
    items = []
    for table, levels in tables.items():
        for position, level in enumerate(levels[:first] if first else levels, 1):
            for run in range(runs):
                items.append({"table": table, "position": position, "level": level, "seed": run + 1})
    return items


def play(binary, assets, aim, item):
    """Plays one run and returns the item with its outcome."""
    with tempfile.TemporaryDirectory(prefix="stretchy-difficulty.") as data:
        report = os.path.join(data, "report.json")
        command = [binary, "--headless", "--autoplay", "--human-aim", aim, "--assets", assets,
                   "--level", "Levels/" + item["level"], "--levels", "1", "--seed", str(item["seed"]),
                   "--seconds", str(RUN_SECONDS), "--data-dir", os.path.join(data, "data"), "--report", report]
        done = subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS * 10)
        if done.returncode != 0:
            raise RuntimeError(f"{item['table']} {item['level']} seed {item['seed']}: stretchy exited with "
                               f"{done.returncode}: {done.stderr.strip()[-500:]}")
        punches = re.search(r"^autoplay: (\d+) punches$", done.stdout, re.M)
        with open(report) as f:
            level = json.load(f)["levels"][0]
    return dict(item, won=level["result"] == "completed", punches=int(punches.group(1)) if punches else 0,
                seconds=level["seconds"])


def run_all(binary, assets, aim, items, jobs):
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(lambda item: play(binary, assets, aim, item), items))


def summary(results):
    """{table: [row per level]} from the runs, whatever order they came in."""
    rows = {}
    for r in sorted(results, key=lambda r: (r["table"], r["position"], r["seed"])):
        table = rows.setdefault(r["table"], {})
        row = table.setdefault(r["position"], {"position": r["position"], "level": r["level"], "runs": 0,
                                                "wins": 0, "punches": 0, "seconds": 0.0})
        row["runs"] += 1
        row["wins"] += 1 if r["won"] else 0
        row["punches"] += r["punches"]
        row["seconds"] += r["seconds"]
    out = {}
    for table, levels in rows.items():
        out[table] = []
        previous = None
        for row in levels.values():
            rate = row["wins"] / row["runs"]
            note = ""
            if previous is not None and rate > previous + RISE:
                note = "easier than the level before"
            elif previous is not None and rate < previous - DROP:
                note = "steep step"
            out[table].append({"position": row["position"], "level": row["level"], "runs": row["runs"],
                               "win_rate": round(rate, 4), "punches": round(row["punches"] / row["runs"], 3),
                               "seconds": round(row["seconds"] / row["runs"], 3), "note": note})
            previous = rate
    return out


def table_text(name, rows):
    out = [f"## {name}", "", "| # | level | runs | win rate | punches | seconds | |", "|---:|---|---:|---:|---:|---:|---|"]
    for r in rows:
        out.append(f"| {r['position']} | {r['level']} | {r['runs']} | {100 * r['win_rate']:.0f} % | "
                   f"{r['punches']:.1f} | {r['seconds']:.1f} | {r['note']} |")
    return "\n".join(out) + "\n"


def chart(name, rows, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    x = [r["position"] for r in rows]
    fig, ax = plt.subplots(figsize=(10, 4.5))
    ax.bar(x, [r["punches"] for r in rows], color="lightgray", label="punches (mean)")
    ax.set_xlabel("level of the table")
    ax.set_ylabel("punches")
    rate = ax.twinx()
    rate.plot(x, [100 * r["win_rate"] for r in rows], marker="o", color="tab:blue", label="win rate")
    marked = [r for r in rows if r["note"]]
    rate.scatter([r["position"] for r in marked], [100 * r["win_rate"] for r in marked], s=120,
                 facecolors="none", edgecolors="tab:red", label="does not fall gently")
    rate.set_ylim(0, 105)
    rate.set_ylabel("win rate (%)")
    ax.set_xticks(x, [r["level"] for r in rows], rotation=60, fontsize=7)
    ax.set_title(f"{name}: {rows[0]['runs'] if rows else 0} runs a level")
    fig.legend(loc="center left", bbox_to_anchor=(0.08, 0.45))
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def write(summary_by_table, out, draw):
    os.makedirs(out, exist_ok=True)
    text = ""
    for name, rows in summary_by_table.items():
        part = table_text(name, rows)
        text += part + "\n"
        with open(os.path.join(out, f"{name}.md"), "w") as f:
            f.write(part)
        if draw:
            chart(name, rows, os.path.join(out, f"{name}.png"))
    with open(os.path.join(out, "difficulty.json"), "w") as f:
        json.dump(summary_by_table, f, indent=1)
    sys.stdout.write(text)


def read_shards(paths):
    results = []
    for path in paths:
        try:
            with open(path) as f:
                for number, line in enumerate(f, 1):
                    if not line.strip():
                        continue
                    try:
                        record = json.loads(line)
                    except json.JSONDecodeError as e:
                        raise BadInput(f"{path}:{number}: malformed run record ({e})")
                    if not isinstance(record, dict) or not RUN_KEYS <= record.keys():
                        raise BadInput(f"{path}:{number}: malformed run record (needs {', '.join(sorted(RUN_KEYS))})")
                    results.append(record)
        except OSError as e:
            raise BadInput(f"{path}: cannot read ({e.strerror})")
    seen = set()
    for r in results:
        key = (r["table"], r["position"], r["seed"])
        if key in seen:
            raise BadInput(f"run {key} is in more than one shard")
        seen.add(key)
    return results


def shard_of(text):
    m = re.fullmatch(r"(\d+)/(\d+)", text)
    if not m or not 1 <= int(m.group(1)) <= int(m.group(2)):
        raise argparse.ArgumentTypeError(f"expects I/N with 1 <= I <= N, got '{text}'")
    return int(m.group(1)), int(m.group(2))


def positive(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"expects a whole number >= 1, got '{text}'")
    return int(text)


def main(argv):
    try:
        return run(argv)
    except BadInput as e:
        print(f"difficulty: {e}", file=sys.stderr)
        return 2


def run(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(prog="difficulty", description=__doc__.splitlines()[0])
    parser.add_argument("--binary", help="the game's executable")
    parser.add_argument("--assets", default=os.path.join(root, "assets"))
    parser.add_argument("--aim", default=os.path.join(root, "config", "human_aim.json"))
    parser.add_argument("--table", action="append", default=[], metavar="NAME", help="a level table (repeatable; default all)")
    parser.add_argument("--runs", type=positive, default=20)
    parser.add_argument("--jobs", type=positive, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--shard", type=shard_of, metavar="I/N")
    parser.add_argument("--first", type=positive, help="only the first K levels of each table (quick checks)")
    parser.add_argument("--merge", nargs="+", metavar="SHARD", help="join shard files instead of playing")
    parser.add_argument("--out", default=os.path.join(root, "build", "reports", "difficulty"))
    parser.add_argument("--no-chart", action="store_true")
    args = parser.parse_args(argv)

    if args.merge:
        write(summary(read_shards(args.merge)), args.out, not args.no_chart)
        return 0
    if not args.binary:
        parser.error("--binary is needed to play")
    items = work(tables_of(args.assets, args.table), args.runs, args.first)
    if args.shard:
        index, count = args.shard
        items = items[index - 1::count]
    try:
        results = run_all(args.binary, args.assets, args.aim, items, args.jobs)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        print(f"difficulty: {e}", file=sys.stderr)
        return 1
    if args.shard:
        os.makedirs(args.out, exist_ok=True)
        path = os.path.join(args.out, f"shard-{args.shard[0]}-of-{args.shard[1]}.jsonl")
        with open(path, "w") as f:
            for r in results:
                f.write(json.dumps(r) + "\n")
        print(f"difficulty: {len(results)} runs written to {path}; join the shards with --merge", file=sys.stderr)
        return 0
    write(summary(results), args.out, not args.no_chart)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
