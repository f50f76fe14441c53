# Thin wrapper over the CMake presets: `make demo`, `make test` and friends just work.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc)
# CMake keeps what CMAKE_FLAGS set in its cache. The project's own settings go back to their
# defaults on every command that does not set them, so that `make test` after
# `make build CMAKE_FLAGS=-DBUILD_TESTING=OFF` has its tests and a plain `make install` the plain
# names; other variables stay in the cache until `make clean`.  The prefix is set when the
# build is configured, as a solver's --help names where its README is installed.
CONFIGURE = -UBUILD_TESTING -UWARNINGS_AS_ERRORS -USOLVERS_PROGRAM_PREFIX -USOLVERS_INSTALL_DIR \
            -DCMAKE_INSTALL_PREFIX="$(abspath $(PREFIX))" $(CMAKE_FLAGS)

.PHONY: all build demo test test-asan test-portable test-clang test-windows test-arm64 test-s390x test-i686 bench fuzz fuzz-check install uninstall format format-check lint clean

all: build

build:
	cmake --preset release $(CONFIGURE) >/dev/null
	cmake --build --preset release

demo: build
	@sh examples/run.sh build/release/bin

test: build
	ctest --preset release -j $(JOBS)

# The suite on another build of this machine: under the sanitizers, on the standard C++ paths
# alone (no intrinsics, no builtins: common/cpu.hpp), or compiled with clang.
test-asan test-portable test-clang: test-%:
	cmake --preset $* $(CONFIGURE) >/dev/null
	cmake --build --preset $*
	ctest --preset $* -j $(JOBS)

# The builds for other systems, each tested through an emulator or, for 32-bit x86 Linux,
# directly: 64-bit Windows (mingw-w64, under wine), 64-bit ARM Linux and big-endian 64-bit s390x
# Linux (under qemu), and 32-bit x86 Linux.  Each installs its cross compiler and emulator from
# Debian's packages when they are missing.  A Windows test that fails runs up to twice more, as
# wine now and then fails a program as it ends (the preset "windows").
PACKAGES_windows = g++-mingw-w64-x86-64-win32 wine64
PACKAGES_arm64 = g++-aarch64-linux-gnu qemu-user
PACKAGES_s390x = g++-s390x-linux-gnu qemu-user
PACKAGES_i686 = g++-i686-linux-gnu

define install-missing
@missing=$$(for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    sudo=$$([ "$$(id -u)" = 0 ] || echo sudo); \
	    echo "installing" $$missing; \
	    $$sudo apt-get update -q && \
	    $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi
endef

test-windows test-arm64 test-s390x test-i686: test-%:
	$(call install-missing,$(PACKAGES_$*))
	cmake --preset $* $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $*
	ctest --preset $* -j $(JOBS)

# Run directly rather than as the CMake target `bench`, so that a missed target reads as the
# benchmark's verdict and not as a failed build. `make bench JSON=FILE` writes the results to FILE
# too; `make bench PRESET=portable` times the solvers of another preset of this machine, on the
# inputs of the release preset's cache.
PRESET ?= release

bench:
	cmake --preset $(PRESET) $(CONFIGURE) >/dev/null
	cmake --build --preset $(PRESET) --target bench-tools
	python3 bench/run.py --solvers build/$(PRESET)/bin --tools build/$(PRESET)/bench \
	    --cache build/release/bench-cache $(if $(JSON),--json $(JSON))

# `make compare FAMILY=allocate INPUT=examples/allocate1.in`: what every build of a family answers.
# `make separate A=allocate1 B=allocate3 OUT=case.in`: a smallest input on which two builds differ.
# Builds that differ, or a search that finds nothing (the tools' status 1), are results that the
# tools print, not failures of make; a usage error (status 2) is one.
# `make verdicts`: every solution on every stored test, and whether each gets its verdicts.
.PHONY: compare separate verdicts
compare: build
	@tools/compare $(FAMILY) $(INPUT) || [ $$? -eq 1 ]

verdicts: build
	@tools/verdicts $(FAMILIES)

separate: build
	@tools/separate $(A) $(B) $(if $(OUT),-o $(OUT)) || [ $$? -eq 1 ]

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

# The solvers go into PREFIX/libexec/solvers, the README and docs/ into PREFIX/share/doc/solvers,
# under DESTDIR when it is given (a staging folder). `make uninstall`, with the same DESTDIR and PREFIX,
# removes what the last install put there and nothing else (install/uninstall.sh).
STAGE = $(if $(DESTDIR),$(abspath $(DESTDIR)))

install: build
	DESTDIR="$(STAGE)" cmake --install build/release --prefix "$(abspath $(PREFIX))"

uninstall:
	@sh install/uninstall.sh build/release/install_record.txt "$(STAGE)" "$(abspath $(PREFIX))"

# Formatting and lint cover the project's own C++ sources; lint uses the compile commands that
# the release preset exports, with the checks of .clang-tidy, every finding an error. The counts of
# the warnings it found and suppressed in the system's headers are left out.
SOURCES = $(wildcard */*.hpp */*.cpp common/detail/*.hpp tests/unit/*.hpp tests/unit/*.cpp)

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run -Werror $(SOURCES)

lint: SHELL = /bin/bash
lint: .SHELLFLAGS = -o pipefail -c
lint:
	cmake --preset release $(CONFIGURE) >/dev/null
	printf '%s\n' $(filter %.cpp,$(SOURCES)) | xargs -P 4 -n 2 clang-tidy -p build/release --quiet 2>&1 \
	    | { grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$$' || true; }

clean:
	rm -rf build
