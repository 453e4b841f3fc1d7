#!/usr/bin/env python3
"""Results of a vantrel campaign: one CSV table and the pictures.

    campaign-report.py RESULTS          results.csv, cactus.{png,svg},
                                        mergedsize-FAMILY.{png,svg}, summary line
    campaign-report.py --check REPORT   prints the run's verdict: done, timeout
                                        or failed (exit status 1 for failed)

RESULTS holds jobs.tsv (one run per line: id, instance, distance, aggregation,
set-up name, set-up program) and runs/ID/ for every run started (see
scripts/vantrel-campaign-run).  Everything is read from each run's
report.json; a run counts only when that file is whole JSON:

    done      status 0: the optimum, and the merged-model count when asked
    timeout   the solver ran out of its time: the best cost it printed and
              its lower bound (when it printed one), never an optimum
    failed    any other ending, a report that is missing or not whole
    missing   the run has not started (no folder)

The family of an instance is the name of the folder that holds its file: a
generated family lives in a folder of its own.  The merged-base size is the
number of merged models (vantrel -models), taken per instance and operator
from the first set-up, in the job list's order, that counted them all.
"""
import csv
import json
import math
import os
import sys

COLUMNS = [
    "instance", "family", "distance", "aggregation", "setup", "status", "exit_status", "time_s",
    "solver_time_s", "solver_runs", "optimum", "best_cost", "lower_bound", "merged_models",
    "merged_models_complete", "merged_models_declared", "variables", "sources", "clauses",
    "result_variables", "result_clauses", "message", "id",
]


def load_report(path):
    """The report as a dict, or None when it is missing or not whole JSON."""
    try:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
    except (OSError, ValueError):
        return None
    return report if isinstance(report, dict) and "status" in report else None


def verdict(report):
    if report is None:
        return "failed"
    if report.get("timed_out"):
        return "timeout"
    return "done" if report.get("status") == 0 else "failed"


def text(value):
    """A CSV cell: empty for null, a vector optimum as its entries separated by blanks."""
    if value is None:
        return ""
    if isinstance(value, bool):
        return "yes" if value else "no"
    if isinstance(value, list):
        return " ".join(str(v) for v in value)
    return str(value)


JOB_FIELDS = ["id", "instance", "distance", "aggregation", "setup", "program"]


def read_jobs(results):
    """The runs of jobs.tsv; a line that is not six tab-separated fields
    stays a run, with its line number as id and the reason it failed, so
    that no run leaves the table unseen."""
    jobs = []
    with open(os.path.join(results, "jobs.tsv"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            fields = line.rstrip("\n").split("\t")
            if len(fields) == len(JOB_FIELDS):
                jobs.append(dict(zip(JOB_FIELDS, fields)))
            else:
                job = dict.fromkeys(JOB_FIELDS, "")
                job.update(id="jobs.tsv:%d" % number, broken="line %d of jobs.tsv is not %d tab-separated fields"
                           % (number, len(JOB_FIELDS)))
                jobs.append(job)
    return jobs


def read_wall(run_dir):
    try:
        with open(os.path.join(run_dir, "wall"), encoding="utf-8") as f:
            return float(f.read().strip())
    except (OSError, ValueError):
        return None


def row_of(results, job):
    run_dir = os.path.join(results, "runs", job["id"])
    row = {c: "" for c in COLUMNS}
    row.update(instance=job["instance"], family=os.path.basename(os.path.dirname(job["instance"])),
               distance=job["distance"], aggregation=job["aggregation"], setup=job["setup"], id=job["id"])
    if job.get("broken"):
        row.update(status="failed", message=job["broken"])
        return row
    if not os.path.isdir(run_dir):
        row["status"] = "missing"
        return row
    report = load_report(os.path.join(run_dir, "report.json"))
    row["status"] = verdict(report)
    wall = read_wall(run_dir)
    row["time_s"] = "" if wall is None else "%.3f" % wall
    if report is None:
        row["message"] = "no whole report"
        return row
    runs = report.get("solver_runs") or []
    instance = report.get("instance") or {}
    result = report.get("result") or {}
    row.update(
        exit_status=text(report.get("status")),
        solver_time_s="%.3f" % sum(r.get("seconds") or 0 for r in runs),
        solver_runs=str(len(runs)),
        variables=text(instance.get("variables")),
        sources=text(instance.get("sources")),
        clauses=text(instance.get("clauses")),
        result_variables=text(result.get("variables")),
        result_clauses=text(result.get("clauses")),
        message=text(report.get("message")),
    )
    if row["status"] == "done":
        row["optimum"] = text(report.get("optimum"))
        if report.get("model_count") is not None:
            row["merged_models"] = text(report.get("model_count"))
            row["merged_models_complete"] = text(report.get("model_count_complete"))
            row["merged_models_declared"] = text(report.get("model_count_declared"))
    elif row["status"] == "timeout" and runs:
        row["best_cost"] = text(runs[-1].get("best_cost"))
        row["lower_bound"] = text(runs[-1].get("lower_bound"))
    return row


def operator(row):
    return row["distance"] + ":" + row["aggregation"]


def disagreements(rows):
    """Lines naming the instances and operators on which set-ups that all
    finished give different optima or merged-model counts."""
    seen, lines = {}, []
    for r in rows:
        if r["status"] != "done":
            continue
        key = (r["instance"], operator(r))
        answer = (r["optimum"], r["merged_models"] if r["merged_models_complete"] == "yes" else "")
        if key not in seen:
            seen[key] = (r["setup"], answer)
            continue
        first_setup, first = seen[key]
        if first[0] != answer[0] or (first[1] and answer[1] and first[1] != answer[1]):
            lines.append("disagreement on %s %s: %s gives optimum %s, %s models; %s gives %s, %s"
                         % (r["instance"], operator(r), first_setup, first[0], first[1] or "?",
                            r["setup"], answer[0], answer[1] or "?"))
    return lines


def ordered_unique(values):
    return list(dict.fromkeys(values))


def save(fig, results, stem):
    for ext in ("png", "svg"):
        fig.savefig(os.path.join(results, stem + "." + ext), dpi=120 if ext == "png" else None)


def median(values):
    """The median of a non-empty list: its middle value, or the mean of the
    two middle ones when its length is even."""
    ordered = sorted(values)
    half = len(ordered) // 2
    return ordered[half] if len(ordered) % 2 else (ordered[half - 1] + ordered[half]) / 2


def log_ticks(low, high):
    """The labelled ticks of a log axis showing low..high (0 < low <= high):
    1, 2 and 5 times the powers of ten, from the last at or below low to the
    first at or above high; every multiple 1..9 when that makes fewer than
    four, the powers of ten alone when it makes more than twelve."""
    first, last = math.floor(math.log10(low)) - 1, math.ceil(math.log10(high)) + 1

    def span(steps):
        ticks = [float("%de%d" % (m, e)) for e in range(first, last + 1) for m in steps]
        lowest = max(t for t in ticks if t <= low * (1 + 1e-9))
        highest = min(t for t in ticks if t >= high * (1 - 1e-9))
        return [t for t in ticks if lowest <= t <= highest]

    ticks = span((1, 2, 5))
    if len(ticks) < 4:
        return span(range(1, 10))
    return span((1,)) if len(ticks) > 12 else ticks


def tick_label(value):
    return "%d" % value if value == int(value) else "%g" % value


def label_log_axis(ax, which, values, zero=False):
    """Labelled ticks (log_ticks) on the log or symlog axis `which` ("x" or
    "y") of `ax` showing the `values`, 0 among them when `zero`; the view
    widened to the outer ticks, the minor ticks left unlabelled."""
    from matplotlib.ticker import FixedFormatter, FixedLocator, NullFormatter
    positive = [v for v in values if v > 0] or [1]
    ticks = ([0.0] if zero else []) + log_ticks(min(positive), max(positive))
    axis, limits, widen = (ax.xaxis, ax.get_xlim, ax.set_xlim) if which == "x" else (ax.yaxis, ax.get_ylim, ax.set_ylim)
    axis.set_major_locator(FixedLocator(ticks))
    axis.set_major_formatter(FixedFormatter([tick_label(t) for t in ticks]))
    axis.set_minor_formatter(NullFormatter())
    low, high = limits()
    widen(min(low, ticks[0]), max(high, ticks[-1]))


def cactus_figure(plt, rows):
    """Problems (instance x operator) solved against the time spent in the
    solver (all its runs), one line per set-up: the set-ups differ there, not
    in reading, encoding or counting the merged models."""
    fig, ax = plt.subplots(figsize=(6.4, 4.4))
    problems = len(ordered_unique((r["instance"], operator(r)) for r in rows))
    every = []
    for setup in ordered_unique(r["setup"] for r in rows):
        times = sorted(max(float(r["solver_time_s"]), 1e-3) for r in rows
                       if r["setup"] == setup and r["status"] == "done" and r["solver_time_s"])
        every += times
        ax.step([times[0] if times else 1e-3] + times, [0] + list(range(1, len(times) + 1)),
                where="post", label="%s (%d)" % (setup, len(times)))
    ax.set_xscale("log")
    label_log_axis(ax, "x", every)
    ax.set_xlabel("solver time per run (s)")
    ax.set_ylabel("problems solved")
    ax.set_ylim(0, max(problems, 1) + 0.5)
    ax.set_title("%d problems: instances x operators" % problems)
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(loc="lower right")
    fig.tight_layout()
    return fig


def cactus(plt, rows, results):
    fig = cactus_figure(plt, rows)
    save(fig, results, "cactus")
    plt.close(fig)


def merged_size_figure(plt, family, fam):
    """The figure of one family (`fam`, its rows): the number of merged models
    of each instance (one grey line across the operators) and the median by
    operator; None when no run of it counted its merged models."""
    operators = ordered_unique(operator(r) for r in fam)
    size = {}
    for r in fam:
        key = (r["instance"], operator(r))
        if key not in size and r["status"] == "done" and r["merged_models_complete"] == "yes":
            size[key] = int(r["merged_models"])
    if not size:
        return None
    fig, ax = plt.subplots(figsize=(max(4.8, 0.9 * len(operators) + 2), 4.4))
    xs = range(len(operators))
    for inst in ordered_unique(r["instance"] for r in fam):
        ys = [size.get((inst, op)) for op in operators]
        ax.plot([x for x, y in zip(xs, ys) if y is not None], [y for y in ys if y is not None],
                marker="o", color="grey", alpha=0.5, linewidth=0.8)
    for x, op in zip(xs, operators):
        values = [v for (i, o), v in size.items() if o == op]
        if values:
            ax.plot([x - 0.3, x + 0.3], [median(values)] * 2, color="C3", linewidth=2.5)
    ax.set_yscale("symlog", linthresh=1)
    label_log_axis(ax, "y", size.values(), zero=min(size.values()) == 0)
    ax.set_xticks(list(xs))
    ax.set_xticklabels(operators, rotation=30, ha="right")
    ax.set_ylabel("merged models")
    ax.set_title("%s: merged base size by operator (%d instances, red: median)"
                 % (family, len(ordered_unique(i for i, _ in size))), fontsize=10)
    ax.grid(True, axis="y", alpha=0.3)
    fig.tight_layout()
    return fig


def merged_sizes(plt, rows, results):
    """Per family, merged_size_figure as mergedsize-FAMILY.png and .svg."""
    written = []
    for family in ordered_unique(r["family"] for r in rows):
        fig = merged_size_figure(plt, family, [r for r in rows if r["family"] == family])
        if fig is None:
            continue
        stem = "mergedsize-" + "".join(c if c.isalnum() or c in "-_." else "_" for c in family)
        save(fig, results, stem)
        plt.close(fig)
        written.append(stem)
    return written


def plots(rows, results):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("no plots: python3-matplotlib is missing (scripts/install-deps.sh)", file=sys.stderr)
        return
    matplotlib.rcParams["svg.hashsalt"] = "vantrel"
    cactus(plt, rows, results)
    merged_sizes(plt, rows, results)


def build(results):
    rows = [row_of(results, job) for job in read_jobs(results)]
    tmp = os.path.join(results, "results.csv.tmp")
    with open(tmp, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=COLUMNS)
        writer.writeheader()
        writer.writerows(rows)
    os.replace(tmp, os.path.join(results, "results.csv"))
    plots(rows, results)
    for line in disagreements(rows):
        print(line)
    count = {s: sum(1 for r in rows if r["status"] == s) for s in ("done", "timeout", "failed", "missing")}
    for r in rows:
        if r["status"] == "failed":
            print("failed: %s: %s" % (r["id"], r["message"] or "see runs/%s/stderr" % r["id"]))
    print("campaign %s: %d runs, %d done, %d timed out, %d failed%s"
          % (results, len(rows), count["done"], count["timeout"], count["failed"],
             ", %d not run" % count["missing"] if count["missing"] else ""))
    return 0 if count["failed"] == 0 and count["missing"] == 0 else 1


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        v = verdict(load_report(argv[2]))
        print(v)
        return 1 if v == "failed" else 0
    if len(argv) == 2 and not argv[1].startswith("-"):
        return build(argv[1])
    print(__doc__.split("\n\n")[1], file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
