# Thin wrapper over the CMake presets: `make demo`, `make test` and friends just work.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all build demo test test-asan test-clang bench fuzz fuzz-check install clean

all: build

build:
	cmake --preset release $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset release

demo: build
	@sh examples/run.sh build/release/bin

test: build
	ctest --preset release -j $(JOBS)

test-asan:
	cmake --preset asan $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset asan
	ctest --preset asan -j $(JOBS)

test-clang:
	cmake --preset clang $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset clang
	ctest --preset clang -j $(JOBS)

bench: build
	cmake --build --preset release --target bench

# `make compare FAMILY=allocate INPUT=examples/allocate1.in`: what every build of a family answers.
# `make separate A=allocate1 B=allocate3 OUT=case.in`: a smallest input on which two builds differ.
.PHONY: compare separate
compare: build
	@tools/compare $(FAMILY) $(INPUT)

separate: build
	@tools/separate $(A) $(B) $(if $(OUT),-o $(OUT))

# Fuzzing needs AFL++ (fuzz/fuzz.py says how to get it); FUZZ_SOLVERS picks some of the solvers.
FUZZ_SECONDS ?= 180
FUZZ_JOBS ?= $(JOBS)
FUZZ_SOLVERS ?=

fuzz:
	python3 fuzz/fuzz.py --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) $(FUZZ_SOLVERS)
	@$(MAKE) --no-print-directory build
	python3 fuzz/check.py $(FUZZ_SOLVERS)

fuzz-check: build
	python3 fuzz/check.py $(FUZZ_SOLVERS)

install: build
	cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build
