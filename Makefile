# Front for the CMake build. The two commands: `make demo` and `make check`.
BUILD   ?= build
ASAN    ?= build-asan
PREFIX  ?= /usr/local
JOBS    ?= $(shell nproc)
CMAKE   ?= cmake

.PHONY: all deps build asan check unit e2e demo bench install uninstall format clean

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

check: build asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L unit

demo: build
	rm -rf demo && $(BUILD)/tools/mksamples demo
	cd demo && ../$(BUILD)/tabscope

bench:
	@scripts/deps.sh bench
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build-bench -j $(JOBS)
	bench/run.sh build-bench

install: build
	$(CMAKE) --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)"; exit 0; }
	xargs -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN) build-bench
