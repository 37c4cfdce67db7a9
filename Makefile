# Front for the CMake build. The two commands: `make demo` and `make check`.
BUILD   ?= build
ASAN    ?= build-asan
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake

.PHONY: all deps build asan check unit e2e demo bench install uninstall package screenshots \
	format clean fuzz fuzz-check

all: build

deps:
	@scripts/deps.sh check

$(BUILD)/CMakeCache.txt:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: deps $(BUILD)/CMakeCache.txt
	$(CMAKE) --build $(BUILD) -j $(JOBS)

$(ASAN)/CMakeCache.txt:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTABSCOPE_SANITIZE=ON

asan: deps $(ASAN)/CMakeCache.txt
	$(CMAKE) --build $(ASAN) -j $(JOBS) --target unit_tests

check: build asan fuzz-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L unit

# Fuzzing needs clang and a build folder of its own. `make fuzz FUZZ_SECONDS=600` runs
# every target that long; `make check` gives each a short budget.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_CHECK_SECONDS ?= 20

$(FUZZ_BUILD)/CMakeCache.txt:
	CXX=clang++ $(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DTABSCOPE_FUZZ=ON \
		-DTABSCOPE_TESTS=OFF

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-check: deps $(FUZZ_BUILD)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS)

# The sample tables are made afresh each time; tabscope runs inside their folder, so the
# binary is named by its absolute path (BUILD may be relative or absolute).
demo: build
	rm -rf demo && "$(BUILD)/tools/mksamples" demo
	cd demo && "$(abspath $(BUILD))/tabscope"

bench:
	@scripts/deps.sh bench
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTABSCOPE_TESTS=OFF \
		'-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG'
	$(CMAKE) --build build-bench -j $(JOBS) --target tabscope micro_bench render_bench bench_fixtures bench_spawn
	bench/run.sh build-bench

# `make install PREFIX=... DESTDIR=...` puts the binary and the manual page there;
# `make uninstall` with the same PREFIX and DESTDIR removes exactly those files.
installed_files = "$(DESTDIR)$(PREFIX)/bin/tabscope" \
	"$(DESTDIR)$(PREFIX)/share/man/man1/tabscope.1.gz"

install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	rm -f -- $(installed_files)

# The Debian package, $(BUILD)/tabscope_<version>_<arch>.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Pictures of the real screens for the README, drawn from the screen model.
screenshots: build
	$(BUILD)/tools/screenshots docs/img

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN) build-bench
