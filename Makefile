# make        build into build/
# make test   install what is missing, build, run the suite (release and ASan/UBSan)
# make run    merge a shipped example with clasp
# make bench  build, then time the writers (10 million clauses, files in /tmp)
JOBS ?= $(shell nproc)

.PHONY: all deps build build-asan test run bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build:
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS)

build-asan:
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

test: deps build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

bench: build
	./build/bench/writer-bench

run: deps build
	./build/vantrel examples/agents.txt /tmp/vantrel-agents -d hamming -a sum -path clasp
	@echo "--- head of /tmp/vantrel-agents.cnf"
	@head -n 12 /tmp/vantrel-agents.cnf

clean:
	rm -rf build build-asan
