# Thin wrapper over the CMake presets: `make demo`, `make test` and friends just work.
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all build demo test test-asan test-portable test-clang test-windows test-arm64 bench fuzz fuzz-check install uninstall format format-check lint clean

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

# The standard C++ paths alone: no intrinsics, no builtins (common/cpu.hpp).
test-portable:
	cmake --preset portable $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset portable
	ctest --preset portable -j $(JOBS)

test-clang:
	cmake --preset clang $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset clang
	ctest --preset clang -j $(JOBS)

# The builds for other systems, each tested through an emulator: 64-bit Windows (mingw-w64, under
# wine) and 64-bit ARM Linux (under qemu).  Each installs its cross compiler and emulator from
# Debian's packages when they are missing.  The Windows tests are run once more where they fail,
# as wine now and then fails a program as it ends (the preset "windows").
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-win32 wine64
ARM64_PACKAGES = g++-aarch64-linux-gnu qemu-user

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

test-windows:
	$(call install-missing,$(WINDOWS_PACKAGES))
	cmake --preset windows $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset windows
	ctest --preset windows -j $(JOBS)

test-arm64:
	$(call install-missing,$(ARM64_PACKAGES))
	cmake --preset arm64 $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset arm64
	ctest --preset arm64 -j $(JOBS)

# Run directly rather than as the CMake target `bench`, so that a missed target reads as the
# benchmark's verdict and not as a failed build.
bench: build
	cmake --build --preset release --target bench-tools
	python3 bench/run.py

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

# The solvers go into PREFIX/libexec/solvers (see the README); `make uninstall` removes the files
# that the last `make install` listed in its manifest, and their folder once it is empty.
install: build
	cmake --install build/release --prefix $(PREFIX)

MANIFEST = build/release/install_manifest.txt

uninstall:
	@test -f $(MANIFEST) || { echo "nothing to uninstall: no $(MANIFEST)" >&2; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	    rm -fv -- "$$f"; rmdir -- "$${f%/*}" 2>/dev/null || true; \
	done <$(MANIFEST)
	@rm -f $(MANIFEST)

# Formatting and lint cover the project's own C++ sources; lint uses the compile commands that
# the release preset exports, with the checks of .clang-tidy, every finding an error.
SOURCES = $(wildcard */*.hpp */*.cpp)

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run -Werror $(SOURCES)

lint:
	cmake --preset release $(CMAKE_FLAGS) >/dev/null
	printf '%s\n' $(filter %.cpp,$(SOURCES)) | xargs -P 4 -n 2 clang-tidy -p build/release --quiet

clean:
	rm -rf build
