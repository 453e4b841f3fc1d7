#!/usr/bin/env python3
"""merge_many against a loop of merge: random 5-atom profiles (three to five
sources, each one to three clauses of one to three literals, with a model)
merged by the program's engine under four operators, once in a loop in this
process and once by merge_many on JOBS worker processes, with the same
merged bases.

    PYTHONPATH=build/python taskset -c 0-3 python3 bench/batch-throughput.py [COUNT] [JOBS]

COUNT defaults to 2000, JOBS to 4.
"""
import random
import sys
import time

import vantrel

OPERATORS = [("hamming", "sum"), ("hamming", "max"), ("hamming", "leximax"), ("drastic", "sum")]


def consistent(clauses, atoms):
    return any(all(any((lit > 0) == bool(m >> (abs(lit) - 1) & 1) for lit in c) for c in clauses)
               for m in range(1 << atoms))


def profiles(count, seed=2026, atoms=5):
    rng = random.Random(seed)
    for _ in range(count):
        sources = []
        for _ in range(rng.randint(3, 5)):
            while True:
                clauses = []
                for _ in range(rng.randint(1, 3)):
                    vs = rng.sample(range(1, atoms + 1), rng.randint(1, 3))
                    clauses.append([v if rng.random() < 0.5 else -v for v in vs])
                if consistent(clauses, atoms):
                    break
            sources.append(clauses)
        yield vantrel.Profile(sources, atoms=atoms)


def bases(results):
    return [frozenset(tuple(m.literals) for m in r.models) for r in results]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    items = list(profiles(count))
    print("| operator | loop of merge | merge_many, %d jobs | speed-up | same merged bases |" % jobs)
    print("|---|---|---|---|---|")
    for distance, aggregation in OPERATORS:
        start = time.monotonic()
        alone = [vantrel.merge(p, distance=distance, aggregation=aggregation) for p in items]
        loop = time.monotonic() - start
        start = time.monotonic()
        batch = vantrel.merge_many(items, jobs=jobs, distance=distance, aggregation=aggregation, progress=False)
        many = time.monotonic() - start
        print("| %s, %s | %.2f s | %.2f s | %.2f | %s |" % (distance, aggregation, loop, many, loop / many,
                                                         "yes" if bases(alone) == bases(batch) else "NO"))


if __name__ == "__main__":
    main()
