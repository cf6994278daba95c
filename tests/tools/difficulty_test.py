"""The difficulty runner against the real game: shards joined give what one whole run gives."""
import contextlib
import io
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "reports"))
import difficulty  # noqa: E402

BINARY = os.environ.get("STRETCHY_BINARY", "")
# Two levels, two runs each: enough for a share per shard, quick enough for every test run.
SMALL = ["--table", "LevelTable_A", "--first", "2", "--runs", "2", "--jobs", "2", "--no-chart"]


def run(*args):
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        try:
            code = difficulty.main(list(args))
        except SystemExit as e:  # argparse's usage errors
            code = e.code
    return code, out.getvalue(), err.getvalue()


def summary_in(folder):
    with open(os.path.join(folder, "difficulty.json")) as f:
        return json.load(f)


@unittest.skipUnless(os.path.isfile(BINARY), "STRETCHY_BINARY names no built game")
class Shards(unittest.TestCase):
    def test_two_shards_merged_equal_one_whole_run(self):
        with tempfile.TemporaryDirectory() as tmp:
            whole, parts, merged = (os.path.join(tmp, n) for n in ("whole", "parts", "merged"))
            self.assertEqual(run("--binary", BINARY, *SMALL, "--out", whole)[0], 0)
            for shard in ("1/2", "2/2"):
                self.assertEqual(run("--binary", BINARY, *SMALL, "--shard", shard, "--out", parts)[0], 0)
            shards = sorted(os.path.join(parts, f) for f in os.listdir(parts))
            self.assertEqual(len(shards), 2)
            self.assertEqual(run("--merge", *shards, "--no-chart", "--out", merged)[0], 0)
            expected = summary_in(whole)
            self.assertEqual(summary_in(merged), expected)
            rows = expected["LevelTable_A"]
            self.assertEqual([(r["level"], r["runs"]) for r in rows], [("level_001", 2), ("level_002", 2)])
            self.assertTrue(all(r["punches"] >= 1 for r in rows))


class Summary(unittest.TestCase):
    def test_win_rate_that_does_not_fall_gently_is_marked(self):
        def runs(position, wins, of=4):
            return [{"table": "T", "position": position, "level": f"l{position}", "seed": s,
                     "won": s <= wins, "punches": 2, "seconds": 1.0} for s in range(1, of + 1)]
        rows = difficulty.summary(runs(1, 4) + runs(2, 4) + runs(3, 1) + runs(4, 3))["T"]
        self.assertEqual([(r["win_rate"], r["note"]) for r in rows],
                         [(1.0, ""), (1.0, ""), (0.25, "steep step"), (0.75, "easier than the level before")])

    def test_bad_input(self):
        with tempfile.TemporaryDirectory() as tmp:
            broken = os.path.join(tmp, "shard.jsonl")
            with open(broken, "w") as f:
                f.write('{"table": "T"\n')
            partial = os.path.join(tmp, "partial.jsonl")
            with open(partial, "w") as f:
                f.write('{"table": "T"}\n')
            twice = os.path.join(tmp, "twice.jsonl")
            with open(twice, "w") as f:
                f.write(json.dumps({"table": "T", "position": 1, "level": "l", "seed": 1, "won": True,
                                    "punches": 1, "seconds": 1.0}) + "\n")
            cases = [
                ("malformed shard", ["--merge", broken], f"{broken}:1: malformed run record"),
                ("record without its fields", ["--merge", partial], f"{partial}:1: malformed run record (needs"),
                ("a run in two shards", ["--merge", twice, twice], "in more than one shard"),
                ("unknown table", ["--binary", "x", "--table", "NoSuchTable"], "no level table 'NoSuchTable'"),
                ("shard out of range", ["--binary", "x", "--shard", "3/2"], "expects I/N"),
            ]
            for name, args, what in cases:
                with self.subTest(name):
                    code, _, err = run(*args, "--out", os.path.join(tmp, "out"))
                    self.assertEqual(code, 2)
                    self.assertIn(what, err)


if __name__ == "__main__":
    unittest.main()
