#!/usr/bin/env python3
"""The campaign's table and pictures (scripts/campaign-report.py) on made-up
rows and job lists, without running vantrel:

- the red mark of mergedsize-FAMILY is the median (the mean of the two middle
  counts on an even number of instances, not the upper one);
- a log axis has labelled ticks at every count of a small range, and on the
  cactus plot's time axis as well, never a single labelled tick;
- a job list line that does not split into its six fields is a failed row,
  not a run that vanishes from the table and the summary.

    tests/campaign-report-test.py      (python3 with matplotlib)
"""
import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("campaign_report",
                                              os.path.join(here, "..", "scripts", "campaign-report.py"))
report = importlib.util.module_from_spec(spec)
spec.loader.exec_module(report)


def row(instance, op, models=None, solver_time=None):
    distance, aggregation = op.split(":", 1)
    r = {c: "" for c in report.COLUMNS}
    r.update(instance="/fam/" + instance, family="fam", distance=distance, aggregation=aggregation, setup="s",
             status="done", merged_models="" if models is None else str(models),
             merged_models_complete="yes" if models is not None else "",
             solver_time_s="" if solver_time is None else str(solver_time))
    return r


def labels(ax, which):
    ax.figure.canvas.draw()
    ticks = ax.get_xticklabels() if which == "x" else ax.get_yticklabels()
    return [t.get_text() for t in ticks if t.get_text()]


class Median(unittest.TestCase):
    def test_values(self):
        cases = [([80], 80), ([140, 20, 80], 80), ([20, 80, 140, 200], 110), ([1, 2], 1.5),
                 ([5, 5, 7, 9, 100, 100], 8)]
        for values, expected in cases:
            with self.subTest(values=values):
                self.assertEqual(report.median(values), expected)

    def test_red_mark_of_an_even_family(self):
        # Four instances: drastic:sum 20, 80, 140, 200 (median 110, the
        # upper median 140); hamming:sum 1, 1, 2, 2 (median 1.5).
        counts = {"drastic:sum": [20, 80, 140, 200], "hamming:sum": [1, 1, 2, 2]}
        rows = [row("i%d" % k, op, models=v[k]) for op, v in counts.items() for k in range(4)]
        fig = report.merged_size_figure(plt, "fam", rows)
        red = [line.get_ydata()[0] for line in fig.axes[0].get_lines() if line.get_color() == "C3"]
        plt.close(fig)
        self.assertEqual(red, [110, 1.5])


class Ticks(unittest.TestCase):
    def test_log_ticks(self):
        cases = [
            ((2, 8), [2, 3, 4, 5, 6, 7, 8]),
            ((3, 3), [3]),
            ((1, 140), [1, 2, 5, 10, 20, 50, 100, 200]),
            ((0.05, 0.4), [0.05, 0.1, 0.2, 0.5]),
            ((0.3, 0.7), [0.3, 0.4, 0.5, 0.6, 0.7]),
            ((0.001, 30), [0.001, 0.01, 0.1, 1, 10, 100]),
            ((7, 12), [7, 8, 9, 10, 20]),
        ]
        for (low, high), expected in cases:
            with self.subTest(low=low, high=high):
                self.assertEqual(report.log_ticks(low, high), expected)

    def test_small_family_labels_every_count(self):
        rows = [row("i%d" % k, "hamming:max", models=m) for k, m in enumerate([2, 3, 5, 8])]
        fig = report.merged_size_figure(plt, "fam", rows)
        self.assertEqual(labels(fig.axes[0], "y"), ["2", "3", "4", "5", "6", "7", "8"])
        plt.close(fig)

    def test_a_family_with_an_empty_merge_labels_zero(self):
        rows = [row("i%d" % k, "hamming:max", models=m) for k, m in enumerate([0, 3, 40])]
        fig = report.merged_size_figure(plt, "fam", rows)
        self.assertEqual(labels(fig.axes[0], "y"), ["0", "2", "5", "10", "20", "50"])
        plt.close(fig)

    def test_cactus_time_axis(self):
        rows = [row("i%d" % k, "hamming:sum", solver_time=t) for k, t in enumerate([0.06, 0.1, 0.15, 0.38])]
        fig = report.cactus_figure(plt, rows)
        self.assertEqual(labels(fig.axes[0], "x"), ["0.05", "0.1", "0.2", "0.5"])
        plt.close(fig)


class JobList(unittest.TestCase):
    def test_a_line_of_seven_fields_is_a_failed_row(self):
        with tempfile.TemporaryDirectory() as results:
            with open(os.path.join(results, "jobs.tsv"), "w", encoding="utf-8") as f:
                f.write("a__x.txt__hamming-sum__s\t/f/a/x.txt\thamming\tsum\ts\t/bin/s\n")
                f.write("a__y_z.txt__hamming-sum__s\t/f/a/y\tz.txt\thamming\tsum\ts\t/bin/s\n")
            os.makedirs(os.path.join(results, "runs", "a__x.txt__hamming-sum__s"))
            out = io.StringIO()
            with redirect_stdout(out):
                status = report.build(results)
            self.assertEqual(status, 1)
            self.assertIn("failed: jobs.tsv:2: line 2 of jobs.tsv is not 6 tab-separated fields\n", out.getvalue())
            self.assertIn(": 2 runs, 0 done, 0 timed out, 2 failed\n", out.getvalue())


if __name__ == "__main__":
    unittest.main()
