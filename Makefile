# make        build into build/ (make build-debug: a debug build into build-debug/)
# make test   install what is missing, check the format, build with warnings as errors, run the suite (release and ASan/UBSan), fuzz each target 12 s
# make run    build the program and its solver only, then merge a shipped example (a profile)
#             with clasp (scripts/clasp-maxsat): its merged models and its distance table
# make bench  build, then time a whole compilation stage by stage against cat
#             and zcat (BIG=1 adds N = 20000, n = 50: a 450 MB WCNF), and the writers
# make bench-solvers  compare MaxSAT solver set-ups on generated instances
# make bench-models  time -models listings against an older binary (BEFORE=) and clingo
# make fuzz   build the libFuzzer targets (clang) and run each FUZZ_TIME seconds
JOBS ?= $(shell nproc)
FUZZ_TIME ?= 300
FUZZ_TARGETS = fuzz_sources fuzz_cnf fuzz_solver_output fuzz_merge fuzz_command_line fuzz_reader_diff fuzz_profile fuzz_engine

.PHONY: all deps format-check build build-debug build-asan build-fuzz test fuzz run bench bench-solvers bench-models clean

all: build

deps:
	@bash scripts/install-deps.sh

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

build-debug:
	@cmake -S . -B build-debug -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-debug -j $(JOBS)

# The sanitizer build at -O1 with line tables only: half the compile time of
# -O2 -g on the test programs, about the same test time, and reports that
# still name files and lines.
build-asan:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
	  -DVANTREL_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

# The fuzz targets alone (and the program that fuzz_command_line runs).
build-fuzz:
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF -DVANTREL_PYTHON=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS)

# The sources keep the style of .clang-format.
format-check:
	@clang-format --dry-run --Werror $$(git ls-files '*.cc' '*.h')

test: deps format-check build build-asan build-fuzz
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do tests/fuzz/run.sh $$t 12 || exit 1; done

fuzz: deps build-fuzz
	@for t in $(FUZZ_TARGETS); do tests/fuzz/run.sh $$t $(FUZZ_TIME) || exit 1; done

bench: build
	BIG=$(BIG) bench/compile-bench.sh build
	./build/bench/writer-bench

bench-solvers: build
	bench/solver-bench.sh build

bench-models: build
	bench/models-bench.sh build/vantrel

# Only what the run needs: the program and the portfolio scripts/clasp-maxsat
# runs, not the tests and benchmarks of the same build tree.
run: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS) --target vantrel maxsat-portfolio
	./build/vantrel examples/agents.profile /tmp/vantrel-agents -d hamming -a sum -path scripts/clasp-maxsat \
	  -models 0 -table text

clean:
	rm -rf build build-debug build-asan build-fuzz
