"""The funnel report over recorded data folders and over broken ones."""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "reports"))
import funnel  # noqa: E402

PLAYERS = os.path.join(HERE, "fixtures", "funnel")


def run(*args):
    """Exit code, stdout and stderr of the command line."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        code = funnel.main(["--no-chart", *args])
    return code, out.getvalue(), err.getvalue()


def counts(report):
    """{level: (players, starts, completes, fails, retries)}"""
    return {level: (r["players"], r["starts"], r["completes"], r["fails"], r["retries"])
            for level, r in report["levels"].items()}


def report_of(*roots):
    problems = funnel.Problems()
    return funnel.build_report(list(roots), problems), problems.lines


class RecordedPlayers(unittest.TestCase):
    """Two headless runs of the game, trimmed; the numbers were counted from their files by hand."""

    def test_levels_of_a_player_base(self):
        report, problems = report_of(PLAYERS)
        self.assertEqual(problems, [])
        self.assertEqual(report["players"], 2)
        self.assertEqual(counts(report), EXPECTED_LEVELS)

    def test_play_time_and_ads(self):
        report, _ = report_of(PLAYERS)
        self.assertAlmostEqual(report["play_seconds"], EXPECTED_PLAY_SECONDS, places=3)
        ads = {k: (a["shown"], round(a["revenue"], 6)) for k, a in report["ads"].items()}
        self.assertEqual(ads, EXPECTED_ADS)

    def test_one_data_folder_or_many_roots_read_alike(self):
        names = sorted(os.listdir(PLAYERS))
        whole, _ = report_of(PLAYERS)
        split, _ = report_of(*(os.path.join(PLAYERS, n) for n in names))
        self.assertEqual(whole, split)

    def test_adjust_records_stand_in_when_firebase_never_became_ready(self):
        with tempfile.TemporaryDirectory() as tmp:
            for name in sorted(os.listdir(PLAYERS)):
                shutil.copytree(os.path.join(PLAYERS, name), os.path.join(tmp, name))
                os.remove(os.path.join(tmp, name, "sdk", "firebase_events.jsonl"))
            from_adjust, _ = report_of(tmp)
        from_firebase, _ = report_of(PLAYERS)
        self.assertEqual(from_adjust["levels"].keys(), from_firebase["levels"].keys())
        for level, row in from_firebase["levels"].items():
            other = from_adjust["levels"][level]
            self.assertEqual({k: other[k] for k in row if k != "seconds"}, {k: row[k] for k in row if k != "seconds"})
            self.assertAlmostEqual(other["seconds"], row["seconds"], places=3)


class Sequences(unittest.TestCase):
    """The attempt bookkeeping on small hand-made event sequences."""

    CASES = [
        # (name, events, counts)
        ("fail then win", ["level_start", "ov_level_fail", "level_start", "level_end"], {1: (1, 2, 1, 1, 1)}),
        ("restart without an outcome", ["level_start", "level_start", "level_end"], {1: (1, 2, 1, 0, 1)}),
        ("an end without a start moves on", ["level_start", "level_end", "level_end", "level_start"],
         {1: (1, 1, 1, 0, 0), 2: (0, 0, 0, 0, 0), 3: (1, 1, 0, 0, 0)}),
        ("quit during a level", ["level_start", "level_end", "level_start"], {1: (1, 1, 1, 0, 0), 2: (1, 1, 0, 0, 0)}),
    ]

    def test_cases(self):
        for name, events, expected in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                os.makedirs(os.path.join(tmp, "sdk"))
                with open(os.path.join(tmp, "sdk", "firebase_events.jsonl"), "w") as f:
                    for e in events:
                        f.write('{"name": "%s", "params": {"level_time": 2.0}}\n' % e)
                report, _ = report_of(tmp)
                self.assertEqual(counts(report), expected)


class BadInput(unittest.TestCase):
    GOOD = b'{"name": "level_start", "params": {"total_play_time": 1.0}}\n'

    def folder(self, tmp, data):
        os.makedirs(os.path.join(tmp, "p", "sdk"))
        path = os.path.join(tmp, "p", "sdk", "firebase_events.jsonl")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_bad_lines_are_named_and_the_rest_counted(self):
        cases = [
            ("cut-off last line", self.GOOD * 2 + b'{"name": "level_en', 3, "cut-off record"),
            ("malformed line", self.GOOD + b"not json\n" + self.GOOD, 2, "malformed record"),
            ("not an object", self.GOOD + b"[1, 2]\n" + self.GOOD, 2, "not a JSON object"),
            ("not UTF-8", self.GOOD + b"\xff\xfe\n" + self.GOOD, 2, "malformed record"),
        ]
        for name, data, line, what in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                path = self.folder(tmp, data)
                code, out, err = run(tmp)
                self.assertEqual(code, 0)
                self.assertIn(f"{path}:{line}: ", err)
                self.assertIn(what, err)
                self.assertEqual(report_of(tmp)[0]["levels"][1]["starts"], 2)
                self.assertIn("skipped lines: 1", out)

    def test_nothing_to_read_exits_2(self):
        cases = [
            ("empty folder", lambda tmp: tmp, "no records under"),
            ("empty record files", lambda tmp: (self.folder(tmp, b""), tmp)[1], "no records under"),
            ("missing folder", lambda tmp: os.path.join(tmp, "absent"), "no such folder"),
        ]
        for name, make, what in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                code, out, err = run(make(tmp))
                self.assertEqual(code, 2)
                self.assertIn(what, err)
                self.assertEqual(out, "")


# Player 1 won levels 1 to 11, restarting 8 with another hand, and quit in 12 after restarting it too;
# player 2 won 1 to 10, restarting 8, and quit in 11. Play time is the last total_play_time of each: 36.667 + 31.
EXPECTED_LEVELS = {level: (2, 2, 2, 0, 0) for level in range(1, 11)}
EXPECTED_LEVELS[8] = (2, 4, 2, 0, 2)
EXPECTED_LEVELS[11] = (2, 2, 1, 0, 0)
EXPECTED_LEVELS[12] = (1, 2, 0, 0, 1)
EXPECTED_PLAY_SECONDS = 36.66666857898235 + 31.00000161677599
# Impressions are the revenue-paid callbacks: 1 + 1 interstitials, 1 + 2 rewarded, one banner refresh each.
EXPECTED_ADS = {"interstitial": (2, 0.024), "rewarded": (3, 0.075), "banner": (2, 0.0008)}

if __name__ == "__main__":
    unittest.main()
