# The two commands of the README, `make run` and `make test`, and what CI adds to them.
# Every target installs the Debian packages it needs first, once, and only when missing.

BUILD ?= build
WEB_BUILD ?= build-web
BUILD_TYPE ?= RelWithDebInfo
# Warnings are errors in CI; a newer compiler on a developer's machine should not stop a build.
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_SEED ?= 1

# What each command needs, and nothing more: running needs the compiler, the build tools, Qt, the
# fonts the layout is drawn for and the libraries that read and write numbers and do linear algebra
# (headers only); the
# tests add an X server with a window manager and the tools that drive it, the validators of the
# desktop files, Chromium to open varnex-calc's report, and what builds the page and drives it in
# Chromium (Emscripten, Node, python3-websocket); the other targets add their own.
RUN_PACKAGES := cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation2 \
                libfast-float-dev libfmt-dev libeigen3-dev
WEB_PACKAGES := cmake ninja-build python3 emscripten node-acorn nodejs libfast-float-dev libfmt-dev libeigen3-dev
TEST_PACKAGES := $(RUN_PACKAGES) $(WEB_PACKAGES) xvfb xauth xdotool icewm xclip x11-utils desktop-file-utils \
                 appstream chromium python3-websocket
FUZZ_PACKAGES := $(RUN_PACKAGES) clang libclang-rt-dev
PACKAGE_PACKAGES := $(TEST_PACKAGES) dpkg-dev file lintian man-db
WINDOWS_RESOURCE_PACKAGES := $(RUN_PACKAGES) binutils-mingw-w64-x86-64
BENCH_PACKAGES := $(RUN_PACKAGES) libbenchmark-dev python3 time
FIXTURE_PACKAGES := r-base-core r-cran-psych r-cran-gparotation r-cran-lavaan r-cran-knitr r-cran-tibble r-cran-xtable \
                    gnumeric poppler-utils locales python3-numpy python3-scipy python3-pandas
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVARNEX_WERROR=$(WERROR) $(CMAKE_ARGS)

# Installs the packages of $(1) that are missing. A package whose triggers are still pending (an
# apt session beside this one) is installed already.
define install_missing
	@missing=""; \
	for p in $(1); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -qE '^install ok (installed|triggers-pending|triggers-awaited)$$' \
	        || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    echo "Installing:$$missing"; \
	    $(SUDO) apt-get update -q && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi
endef

.PHONY: run test build web web-build sanitize-test fuzz fixtures correlation-fixtures bench bench-build bench-input bench-page package package-test windows-resource-check \
        screenshots clean

run:
	$(call install_missing,$(RUN_PACKAGES))
	@$(MAKE) --no-print-directory build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "varnex: cannot open a display; Varnex is a desktop program, start it from a desktop session."; \
	    exit 1; \
	fi
	./$(BUILD)/varnex

test:
	$(call install_missing,$(TEST_PACKAGES))
	@$(MAKE) --no-print-directory build
	@$(MAKE) --no-print-directory web-build
	ctest --test-dir $(BUILD) --output-on-failure

# Configures and builds with what is installed; the targets above install what they need first.
build:
	@$(CONFIGURE) > /dev/null
	cmake --build $(BUILD)

# The page for any browser: $(WEB_BUILD)/varnex.html, one file with everything inlined. Emscripten
# gets a folder of its own with only the number libraries' headers (the whole of /usr/include
# would bring glibc's), and its JavaScript optimiser finds Debian's acorn through NODE_PATH.
web:
	$(call install_missing,$(WEB_PACKAGES))
	@$(MAKE) --no-print-directory web-build

web-build:
	@mkdir -p $(WEB_BUILD)/include
	@ln -sfn /usr/include/fast_float $(WEB_BUILD)/include/fast_float
	@ln -sfn /usr/include/fmt $(WEB_BUILD)/include/fmt
	@ln -sfn /usr/include/eigen3/Eigen $(WEB_BUILD)/include/Eigen
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	    -DVARNEX_WERROR=$(WERROR) -DVARNEX_FAST_FLOAT_INCLUDE=$(abspath $(WEB_BUILD))/include \
	    -DVARNEX_FMT_INCLUDE=$(abspath $(WEB_BUILD))/include -DVARNEX_EIGEN_INCLUDE=$(abspath $(WEB_BUILD))/include > /dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize-test:
	$(MAKE) test BUILD=build-asan BUILD_TYPE=Debug CMAKE_ARGS=-DVARNEX_SANITIZE=ON

# Each libFuzzer target for FUZZ_SECONDS, starting from the seeds in fuzz/corpus. The random seed is
# fixed, so that what a run finds is found again by the same command; FUZZ_SEED=0 explores anew.
fuzz:
	$(call install_missing,$(FUZZ_PACKAGES))
	@$(MAKE) --no-print-directory build BUILD=build-fuzz \
	    CMAKE_ARGS="-DCMAKE_CXX_COMPILER=clang++ -DVARNEX_FUZZ=ON -DVARNEX_GUI=OFF -DBUILD_TESTING=OFF"
	@for target in fuzz_matrix_text fuzz_count fuzz_printed_tables; do \
	    rm -rf build-fuzz/corpus/$$target && mkdir -p build-fuzz/corpus/$$target && \
	    cp fuzz/corpus/$$target/* build-fuzz/corpus/$$target/ && \
	    echo "Fuzzing $$target for $(FUZZ_SECONDS) s" && \
	    ./build-fuzz/fuzz/$$target -max_total_time=$(FUZZ_SECONDS) -seed=$(FUZZ_SEED) -timeout=10 -rss_limit_mb=2048 \
	        -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus/$$target \
	        > build-fuzz/$$target.log 2>&1; status=$$?; \
	    tail -n 8 build-fuzz/$$target.log; \
	    [ $$status -eq 0 ] || { echo "$$target failed; see build-fuzz/$$target.log"; exit 1; }; \
	done

# Prints the fixtures of tests/fixtures/printouts again with R and its packages, gnumeric and
# pdftotext (the files are committed, so that the suite needs none of them).
fixtures:
	$(call install_missing,$(FIXTURE_PACKAGES))
	Rscript tests/fixtures/printouts/make_printouts.R
	Rscript tests/fixtures/printouts/make_printouts_tools.R

# The correlation matrices of tests/fixtures/correlations, their solutions at the tight optimum,
# R's solutions beside them and the audit tables, again (README there). Takes about 20 minutes.
correlation-fixtures:
	$(call install_missing,$(FIXTURE_PACKAGES))
	Rscript tests/fixtures/correlations/make_correlations.R
	/usr/bin/python3 tests/fixtures/correlations/expected.py
	/usr/bin/python3 tests/fixtures/correlations/heywood.py
	Rscript tests/fixtures/correlations/r_reference.R
	/usr/bin/python3 tests/fixtures/correlations/expected.py --compare-r
	Rscript tests/fixtures/correlations/audit/make_audit.R
	/usr/bin/python3 tests/fixtures/correlations/audit/check_conventions.py

# The Debian package, in build/package.
package:
	$(call install_missing,$(PACKAGE_PACKAGES))
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && cpack -B package

# Installs the package on this machine and runs the end-to-end checks on the installed program.
# lintian must find nothing: no error, no warning.
package-test: package
	lintian --fail-on error,warning $(BUILD)/package/varnex_*.deb
	DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --reinstall ./$(BUILD)/package/varnex_*.deb
	man -w varnex-calc >/dev/null && man -w varnex >/dev/null
	tests/e2e/run_e2e.sh /usr/bin/varnex tests/e2e/example

# The Windows version resource compiles (with MinGW's windres, the one resource compiler here).
windows-resource-check:
	$(call install_missing,$(WINDOWS_RESOURCE_PACKAGES))
	@$(MAKE) --no-print-directory build
	ctest --test-dir $(BUILD) --output-on-failure -R windows_resource_compiles

# Screenshots of the three windows for the README (docs/).
screenshots:
	$(call install_missing,$(TEST_PACKAGES) imagemagick)
	@$(MAKE) --no-print-directory build
	docs/make_screenshots.sh $(BUILD)/varnex

# Builds the benchmarks without running them, so that CI sees them compile.
bench-build:
	$(call install_missing,$(BENCH_PACKAGES))
	@$(MAKE) --no-print-directory build

bench: bench-build
	./$(BUILD)/bench/varnex_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# How soon the page is ready for input, beside a blank page of the same size (bench/README.md).
bench-page: web
	$(call install_missing,chromium python3-websocket)
	/usr/bin/python3 bench/page_ready.py $(WEB_BUILD)/varnex.html

# varnex-calc refusing wrong-shape texts of 12 to 200 MB, beside wc -w (bench/README.md).
bench-input: bench-build
	bench/bounded_input.py $(BUILD)/cli/varnex-calc

clean:
	rm -rf build build-asan build-fuzz $(WEB_BUILD)
