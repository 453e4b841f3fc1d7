#!/usr/bin/env python3
"""Merges per second from Python: random 4-atom profiles of three sources
(sum, Hamming) merged one after the other, by the program's own engine (no
solver named) and by an external solver program, with the same merged bases.

    PYTHONPATH=build/python python3 bench/python-throughput.py [COUNT] [SOLVER]

COUNT defaults to 300, SOLVER to scripts/clasp-maxsat (the shipped one).
"""
import os
import random
import sys
import time

import vantrel


def consistent(clauses, atoms):
    return any(all(any((lit > 0) == bool(m >> (abs(lit) - 1) & 1) for lit in c) for c in clauses)
               for m in range(1 << atoms))


def profiles(count, seed=2027):
    """Each source one to three clauses of one to three literals, with a model."""
    rng = random.Random(seed)
    atoms = 4
    for _ in range(count):
        sources = []
        while len(sources) < 3:
            clauses = []
            for _ in range(rng.randint(1, 3)):
                vs = rng.sample(range(1, atoms + 1), rng.randint(1, 3))
                clauses.append([v if rng.random() < 0.5 else -v for v in vs])
            if consistent(clauses, atoms):
                sources.append(clauses)
        yield vantrel.Profile(sources, atoms=atoms)


def timed(items, **options):
    bases = []
    start = time.perf_counter()
    for p in items:
        r = vantrel.merge(p, models=0, questions=False, **options)
        bases.append(sorted(m.literals for m in r.models))
    return time.perf_counter() - start, bases


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    solver = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "scripts", "clasp-maxsat")
    items = list(profiles(count))
    engine_s, engine_bases = timed(items)
    solver_s, solver_bases = timed(items, solver=solver)
    same = engine_bases == solver_bases
    print("%d merges: engine %.2f s (%.2f ms each), %s %.2f s (%.2f ms each): %.1fx; same merged bases: %s"
          % (count, engine_s, 1000 * engine_s / count, os.path.basename(solver), solver_s,
             1000 * solver_s / count, solver_s / engine_s, same))
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
