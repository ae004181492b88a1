#!/usr/bin/env python3
"""The benchmark table from a folder of made-up program outputs: which figure each row
takes (the least repetition, a median where only aggregates exist, counters, printed
lines), how it judges its goal, and that what is missing or broken says "not run"."""

import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "bench-summary"


def run(name, cpu, unit="ns", run_type="iteration", aggregate=None, **counters):
    record = {"name": name, "run_name": name, "run_type": run_type, "cpu_time": cpu, "real_time": cpu,
              "time_unit": unit, **counters}
    if aggregate:
        record["aggregate_name"] = aggregate
    return record


PROGRAMS = {
    # Three repetitions each: the least counts.
    "Kernels": [run("Ours/32/min_time:0.100/repeats:3", c) for c in (300.0, 200.0, 250.0)]
    + [run("Peer/32/min_time:0.100/repeats:3", c) for c in (100.0, 120.0, 110.0)]
    + [run("Mode/mode:0", 5.0), run("Mode/mode:1", 7.0)],
    # Aggregates only: the median counts, not the mean; times in microseconds.
    "Aggregated": [run("Whole/repeats:5", 9.0, "us", "aggregate", "mean", snr=100.0),
                   run("Whole/repeats:5", 2.0, "us", "aggregate", "median", snr=130.0)],
}
TEXT = {"Printed": "ratio engine ns\n0.50  ours   10.5  0.2 ms\n0.50  R3   100.0  1.5 ms\n"
                   "2.00  ours   12.0  0.9 ms\n2.00  R3    80.0  2.5 ms\n"}

GOALS = r'''
[[row]]
name = "least of repetitions"
bench = "Kernels"
ours = { run = "Ours/32" }
peer = { run = "Peer/32" }
goal = "ratio <= 2"

[[row]]
name = "a ratio over its goal"
bench = "Kernels"
ours = { run = "Ours/32" }
peer = { run = "Peer/32" }
goal = "ratio <= 1.5"

[[row]]
name = "arguments with a colon are part of the name"
bench = "Kernels"
ours = { run = "Mode/mode:1" }
goal = "<= 6"

[[row]]
name = "a difference"
bench = "Kernels"
ours = { run = "Ours/32" }
peer = { run = "Peer/32" }
goal = "difference <= 100"

[[row]]
name = "median of aggregates, in ns, per frame"
bench = "Aggregated"
ours = { run = "Whole", per = 4 }
goal = "<= 500"

[[row]]
name = "a counter at least"
bench = "Aggregated"
ours = { run = "Whole", counter = "snr" }
goal = ">= 120"

[[row]]
name = "printed lines, the worst of them, beside another program"
bench = "Printed"
ours = { text = '^[0-9.]+\s+ours\s+[0-9.]+\s+([0-9.]+) ms', pick = "max" }
peer = { bench = "Kernels", run = "Peer/32", scale = 0.01 }
goal = "<= 0.726"

[[row]]
name = "inverted and scaled"
bench = "Kernels"
ours = { run = "Peer/32", invert = true, scale = 1000.0 }

[[row]]
name = "a program that did not run"
bench = "Missing"
ours = { run = "Ours" }
goal = "<= 1"

[[row]]
name = "a program whose output is broken"
bench = "Broken"
ours = { run = "Ours" }
goal = "<= 1"

[[row]]
name = "a benchmark the program lacks"
bench = "Kernels"
ours = { run = "Ours/64" }
goal = "<= 1"

[[row]]
name = "a ratio goal without its peer"
bench = "Kernels"
ours = { run = "Ours/32" }
peer = { run = "Peer/64" }
goal = "ratio <= 2"
'''


class BenchSummaryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = Path(tempfile.mkdtemp())
        for name, runs in PROGRAMS.items():
            (folder / f"bench_{name}.json").write_text(json.dumps({"benchmarks": runs}))
        for name, text in TEXT.items():
            (folder / f"bench_{name}.txt").write_text(text)
        (folder / "bench_Broken.json").write_text('{"benchmarks": [')
        goals = folder / "goals.toml"
        goals.write_text(GOALS)
        result = subprocess.run([sys.executable, str(SCRIPT), str(folder), "--goals", str(goals)],
                                capture_output=True, text=True, check=True)
        cls.rows = {}
        for line in result.stdout.splitlines():
            cells = [c for c in line.split("  ") if c.strip()]
            if cells:
                cls.rows[cells[0].strip()] = [c.strip() for c in cells[1:]]
        cls.output = result.stdout

    def expect(self, name, *cells):
        self.assertIn(name, self.rows, self.output)
        self.assertEqual(self.rows[name][:len(cells)], list(cells), self.output)

    def test_figures_and_goals(self):
        cases = [
            ("least of repetitions", "200.0", "100.0", "2.00", "ratio <= 2", "met"),
            ("a ratio over its goal", "200.0", "100.0", "2.00", "ratio <= 1.5", "NOT met"),
            ("arguments with a colon are part of the name", "7.00", "<= 6", "NOT met"),
            ("a difference", "200.0", "100.0", "diff 100.0", "difference <= 100", "met"),
            ("median of aggregates, in ns, per frame", "500.0", "<= 500", "met"),
            ("a counter at least", "130.0", ">= 120", "met"),
            ("printed lines, the worst of them, beside another program", "0.9", "1.00", "0.9", "<= 0.726",
             "NOT met"),
            # Each repetition inverted, then the least: the fastest run's rate.
            ("inverted and scaled", "8.33"),
        ]
        for name, *cells in cases:
            with self.subTest(name):
                self.expect(name, *cells)

    def test_what_is_missing_is_not_run(self):
        for name in ("a program that did not run", "a program whose output is broken",
                     "a benchmark the program lacks"):
            with self.subTest(name):
                self.expect(name, "not run")
        self.expect("a ratio goal without its peer", "200.0", "ratio <= 2", "no peer")


if __name__ == "__main__":
    unittest.main()
