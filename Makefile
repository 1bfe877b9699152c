# The two commands of the README, `make run` and `make test`, and what CI adds to them.
# Every target installs the Debian packages it needs first, once, and only when missing.

BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
# Warnings are errors in CI; a newer compiler on a developer's machine should not stop a build.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60

PACKAGES := cmake ninja-build g++ clang libclang-rt-dev qt6-base-dev qt6-qpa-plugins libbenchmark-dev fonts-dejavu-core fonts-liberation2 \
            xvfb xauth xdotool icewm xclip x11-utils desktop-file-utils appstream binutils-mingw-w64-x86-64 dpkg-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVARNEX_WERROR=$(WERROR) $(CMAKE_ARGS)

.PHONY: run test deps build sanitize-test fuzz bench package package-test screenshots clean

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "varnex: cannot open a display; Varnex is a desktop program, start it from a desktop session."; \
	    exit 1; \
	fi
	./$(BUILD)/varnex

test: build
	ctest --test-dir $(BUILD) --output-on-failure

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

build: deps
	@$(CONFIGURE) > /dev/null
	cmake --build $(BUILD)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test:
	$(MAKE) test BUILD=build-asan BUILD_TYPE=Debug CMAKE_ARGS=-DVARNEX_SANITIZE=ON

# Each libFuzzer target for FUZZ_SECONDS, starting from the seeds in fuzz/corpus.
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DVARNEX_FUZZ=ON -DVARNEX_GUI=OFF -DVARNEX_WERROR=$(WERROR) > /dev/null
	cmake --build build-fuzz
	@for target in fuzz_matrix_text fuzz_count; do \
	    rm -rf build-fuzz/corpus/$$target && mkdir -p build-fuzz/corpus/$$target && \
	    cp fuzz/corpus/$$target/* build-fuzz/corpus/$$target/ && \
	    echo "Fuzzing $$target for $(FUZZ_SECONDS) s" && \
	    ./build-fuzz/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	        -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus/$$target \
	        > build-fuzz/$$target.log 2>&1; status=$$?; \
	    tail -n 8 build-fuzz/$$target.log; \
	    [ $$status -eq 0 ] || { echo "$$target failed; see build-fuzz/$$target.log"; exit 1; }; \
	done

# The Debian package, in build/package.
package: build
	cd $(BUILD) && cpack -B package

# Installs the package on this machine and runs the end-to-end checks on the installed program.
package-test: package
	DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --reinstall ./$(BUILD)/package/varnex_*.deb
	tests/e2e/run_e2e.sh /usr/bin/varnex tests/e2e/example

# Screenshots of the three windows for the README (docs/).
screenshots: build
	@command -v import >/dev/null || $(SUDO) apt-get install -y -q imagemagick
	docs/make_screenshots.sh $(BUILD)/varnex

bench: build
	./$(BUILD)/bench/varnex_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf build build-asan build-fuzz
