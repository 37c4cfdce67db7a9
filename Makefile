# Front for the CMake build. The two commands: `make demo` and `make check`.
# Every target first installs the Debian packages it needs that are missing
# (scripts/deps.sh, apt-get through sudo when not root); NO_DEPS=1 skips that.
BUILD   ?= build
ASAN    ?= build-asan
BENCH   ?= build-bench
ODR     ?= build-odr
DEMO    ?= demo
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake
# Extra ctest arguments for `make unit` and `make e2e`, e.g. CTEST_FLAGS='-R Picker'.
CTEST_FLAGS ?=
export NO_DEPS

.PHONY: all deps-build deps-check deps-bench configured-program configured-all build asan \
	check odr-check unit e2e stress demo bench session-order install uninstall package screenshots format clean fuzz \
	fuzz-check

all: build

deps-build deps-check deps-bench:
	@scripts/deps.sh $(@:deps-%=%)

# One build tree serves both commands. A tree that `make demo` or `make install` makes
# first is configured without the tests and the benchmark tools, whose libraries those
# two do not install; the first target that needs them turns them on. Changing those
# options rebuilds nothing else.
configure = $(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_INSTALL_PREFIX=$(PREFIX)

configured-program: deps-build
	@[ -f $(BUILD)/CMakeCache.txt ] || $(configure) -DTABSCOPE_TESTS=OFF -DTABSCOPE_BENCH=OFF

configured-all: deps-check
	@grep -sqx 'TABSCOPE_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt && \
	grep -sqx 'TABSCOPE_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt || \
	$(configure) -DTABSCOPE_TESTS=ON -DTABSCOPE_BENCH=ON

# Everything: the program, the tests and the benchmark tools.
build: configured-all
	$(CMAKE) --build $(BUILD) -j $(JOBS)

$(ASAN)/CMakeCache.txt:
	$(CMAKE) -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DTABSCOPE_SANITIZE=ON

asan: deps-check $(ASAN)/CMakeCache.txt
	$(CMAKE) --build $(ASAN) -j $(JOBS) --target unit_tests

check: build asan fuzz-check odr-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L unit

# The program linked once more with link-time optimisation, whose One Definition Rule
# check fails the link when two layers define different classes of one name.
odr-check: deps-build
	$(CMAKE) -S . -B $(ODR) -DCMAKE_BUILD_TYPE=Release -DTABSCOPE_TESTS=OFF \
		-DTABSCOPE_BENCH=OFF -DTABSCOPE_ODR_CHECK=ON
	$(CMAKE) --build $(ODR) -j $(JOBS) --target tabscope

# One label of tests, after building what it needs (unit_tests brings the sample writer,
# e2e_tests the program and its terminal probe).
unit: configured-all
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target unit_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L unit $(CTEST_FLAGS)

e2e: configured-all
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target e2e_tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L e2e $(CTEST_FLAGS)

# The end-to-end tests 20 times over under load (one busy loop per core, ctest at twice
# the cores): each must pass every time. STRESS_RUNS=3 for a shorter look.
STRESS_RUNS ?= 20

stress: configured-all
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target e2e_tests
	scripts/stress.sh $(BUILD) $(STRESS_RUNS)

# Fuzzing needs clang and a build folder of its own. `make fuzz FUZZ_SECONDS=600` runs
# every target that long; `make check` gives each a short budget.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_CHECK_SECONDS ?= 20

$(FUZZ_BUILD)/CMakeCache.txt:
	CXX=clang++ $(CMAKE) -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release -DTABSCOPE_FUZZ=ON \
		-DTABSCOPE_TESTS=OFF -DTABSCOPE_BENCH=OFF

fuzz: deps-check $(FUZZ_BUILD)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-check: deps-check $(FUZZ_BUILD)/CMakeCache.txt
	$(CMAKE) --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS)

# The sample tables are made afresh each time; tabscope runs inside their folder, so the
# binary is named by its absolute path (BUILD may be relative or absolute).
demo: configured-program
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tabscope mksamples
	rm -rf "$(DEMO)" && "$(BUILD)/tools/mksamples" "$(DEMO)"
	cd "$(DEMO)" && "$(abspath $(BUILD))/tabscope"

# The bench's Release tree (-O2, as CMakeLists.txt sets it), without the tests.
configure_bench = $(CMAKE) -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DTABSCOPE_TESTS=OFF \
	-DTABSCOPE_BENCH=ON

# The figures go to $(BENCH)/RESULTS.md; nothing in the source tree changes.
bench: deps-bench
	$(configure_bench)
	$(CMAKE) --build $(BENCH) -j $(JOBS) --target tabscope micro_bench render_bench \
		bench_fixtures bench_spawn header_loop session_floor
	bench/run.sh $(BENCH)

# The link order of the functions a session runs, cmake/session_order.txt, from sessions
# under callgrind (the bench's fixtures and pty driver). Again after renaming such functions.
session-order: deps-bench
	$(configure_bench)
	$(CMAKE) --build $(BENCH) -j $(JOBS) --target tabscope bench_fixtures bench_spawn
	"$(BENCH)/bench/bench_fixtures" "$(BENCH)/bench-fixtures"
	PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/session_order.py $(BENCH) \
		"$(BENCH)/bench-fixtures" cmake/session_order.txt

# `make install PREFIX=... DESTDIR=...` puts the binary (stripped, as in the Debian
# package), the manual page, the JSON Schemas of the listing and the records and the bash completion there;
# `make uninstall` with the same PREFIX and DESTDIR removes exactly those files. The copyright file and the
# changelog are the package's alone.
installed_files = "$(DESTDIR)$(PREFIX)/bin/tabscope" \
	"$(DESTDIR)$(PREFIX)/share/man/man1/tabscope.1.gz" \
	"$(DESTDIR)$(PREFIX)/share/doc/tabscope/listing.schema.json" \
	"$(DESTDIR)$(PREFIX)/share/doc/tabscope/records.schema.json" \
	"$(DESTDIR)$(PREFIX)/share/bash-completion/completions/tabscope"

install: configured-program
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tabscope manpage
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)" --strip \
		--component Unspecified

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

# Every folder the targets above make.
clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ_BUILD) $(BENCH) $(ODR) $(DEMO)
