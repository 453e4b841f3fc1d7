#!/usr/bin/env python3
"""Unsatisfiable CNF formulas to feed the split mode (written on standard output).

  gen-unsat.py php N                  pigeonhole PHP(N+1, N): N+1 pigeons, N holes
  gen-unsat.py random V [RATIO] [SEED]
                                      random 3-SAT over V variables with
                                      round(RATIO * V) clauses (RATIO 6.0 by
                                      default, well above the threshold near
                                      4.26); seeds SEED, SEED+1, ... are tried
                                      until the minisat program finds the
                                      formula unsatisfiable

Example: gen-unsat.py php 4 > php-5-4.cnf && vantrel php-5-4.cnf out -split 20 30 3 50
"""
import os
import random
import subprocess
import sys
import tempfile


def pigeonhole(holes):
    pigeons = holes + 1

    def var(p, h):
        return p * holes + h + 1

    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    for h in range(holes):
        for p in range(pigeons):
            for q in range(p + 1, pigeons):
                clauses.append([-var(p, h), -var(q, h)])
    return pigeons * holes, clauses, "pigeonhole PHP(%d, %d): %d pigeons in %d holes, unsatisfiable" % (pigeons, holes, pigeons, holes)


def random3(nvars, nclauses, rng):
    clauses = []
    for _ in range(nclauses):
        vs = rng.sample(range(1, nvars + 1), 3)
        clauses.append([v if rng.random() < 0.5 else -v for v in vs])
    return clauses


def dimacs(nvars, clauses, comment):
    lines = ["c " + comment, "p cnf %d %d" % (nvars, len(clauses))]
    lines += [" ".join(map(str, c)) + " 0" for c in clauses]
    return "\n".join(lines) + "\n"


def unsatisfiable(text):
    """True when the minisat program answers UNSATISFIABLE (exit status 20)."""
    with tempfile.TemporaryDirectory() as tmp:
        cnf = os.path.join(tmp, "f.cnf")
        with open(cnf, "w") as f:
            f.write(text)
        rc = subprocess.run(["minisat", "-verb=0", cnf, os.path.join(tmp, "out")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if rc not in (10, 20):
        sys.exit("minisat failed with status %d" % rc)
    return rc == 20


def main(argv):
    if len(argv) == 2 and argv[0] == "php":
        nvars, clauses, comment = pigeonhole(int(argv[1]))
        sys.stdout.write(dimacs(nvars, clauses, comment))
        return
    if 2 <= len(argv) <= 4 and argv[0] == "random":
        nvars = int(argv[1])
        ratio = float(argv[2]) if len(argv) > 2 else 6.0
        seed = int(argv[3]) if len(argv) > 3 else 0
        if nvars < 3:
            sys.exit("random 3-SAT needs at least 3 variables")
        for s in range(seed, seed + 1000):
            clauses = random3(nvars, round(ratio * nvars), random.Random(s))
            comment = "random 3-SAT, %d variables, ratio %g, seed %d: unsatisfiable" % (nvars, ratio, s)
            text = dimacs(nvars, clauses, comment)
            if unsatisfiable(text):
                sys.stdout.write(text)
                return
        sys.exit("no unsatisfiable formula among 1000 seeds: raise the ratio")
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
