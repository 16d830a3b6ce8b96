# The two commands of the README: `make run` and `make test`. Each sets up everything first.
JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_SAN ?= build-san
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What every build of this Makefile shares: warnings stop it, the headers nearly every file
# includes are precompiled, and the debug information is line tables (-g1), which is all a
# backtrace or a sanitizer report needs to name function, file and line, at a fraction of the
# full information's compile and link time.
HR_FLAGS = -DHR_WERROR=ON -DHR_PCH=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
	-DCMAKE_CXX_FLAGS_DEBUG=-g1
# Under `make test` (or any make -jN) a build takes its share of make's job slots, which CMake's
# makefiles use; alone it takes JOBS.
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS))

.PHONY: run test deps build build-san test-normal test-san format format-check bench clean \
	build-fuzz test-fuzz fuzz soak programs package

# With a display the game opens its window and the player plays (progress kept in the usual
# data directory). Without one it plays the headless tour from a fresh data directory, so it
# meets the first-launch consent screen. It builds the two programs it may run, nothing else.
run: deps
	$(call cmake_build,$(BUILD),$(NORMAL_CONFIG),--target haulroute haulroute-headless)
	@if [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then \
		./$(BUILD)/haulroute; \
	else \
		rm -rf $(BUILD)/tour-data; \
		./$(BUILD)/haulroute-headless --data-dir $(BUILD)/tour-data --script assets/tour.hrs && \
		echo "make run: no display, so the headless tour played. On a desktop (DISPLAY or" \
		     "WAYLAND_DISPLAY set) 'make run' opens the window; or: ./$(BUILD)/haulroute"; \
	fi

# The layer and format checks, then the three builds and their suites side by side, on one
# budget of JOBS job slots. The builds come one after the other (normal, sanitizers, fuzzers)
# and take the slots; each suite runs beside the next build. The window's tests, the longest
# of each suite, start as soon as the programs they run are built, while the rest of their tree
# builds; the other tests when the whole tree is. Each part prints in one piece when it ends: a
# build one line (or its errors; its whole output is in the build directory's build.log).
test: check-layers check-names format-check
	@$(MAKE) --no-print-directory -j $(JOBS) --output-sync=target HR_IN_TEST=1 \
		window-tests-normal other-tests-normal window-tests-san other-tests-san test-fuzz

NORMAL_CONFIG = $(HR_FLAGS) $(CMAKE_FLAGS)
SAN_CONFIG = $(HR_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DHR_SANITIZE=ON -DHR_BENCH=OFF
SAN_ENV = ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
# The window's tests (tests/CMakeLists.txt) and the programs they run. They are run from the
# tests folder of the build, so their ctest keeps its records apart from the other tests' ctest.
WINDOW_TESTS = '^desktop\.'
WINDOW_PROGRAMS = --target haulroute haulroute_desktop_tests

# $(call cmake_build,DIR,CONFIGURE FLAGS,BUILD FLAGS,LOG,WHAT): configures and builds (WHAT
# of) DIR; under `make test` quietly, into DIR/LOG (default build.log).
ifdef HR_IN_TEST
cmake_build = +@mkdir -p $(1) && start=$$(date +%s) && \
	if { cmake -S . -B $(1) $(2) && cmake --build $(1) $(BUILD_JOBS) $(3); } >$(1)/$(or $(4),build.log) 2>&1; \
	then echo "$(1): $(5)built in $$(( $$(date +%s) - start )) s (output: $(1)/$(or $(4),build.log))"; \
	else grep -v -E '^\[ *[0-9]+%\]|^(Consolidate compiler|Scanning dependencies)|: (Entering|Leaving) directory' \
		$(1)/$(or $(4),build.log); echo "$(1): the build failed (whole output: $(1)/$(or $(4),build.log))"; exit 1; fi
else
cmake_build = +cmake -S . -B $(1) $(2) && cmake --build $(1) $(BUILD_JOBS) $(3)
endif

deps:
	./scripts/install-deps

# The installed programs: what `cmake --install $(BUILD)` and the package take.
programs: deps
	$(call cmake_build,$(BUILD),$(NORMAL_CONFIG),--target haulroute haulroute-headless haulroute-adserver)

# The Debian package (CPack, dist/Install.cmake), checked by lintian: $(BUILD)/haulroute_*.deb.
package: programs
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/haulroute_*.deb

build: deps
	$(call cmake_build,$(BUILD),$(NORMAL_CONFIG))

build-san: deps
	$(call cmake_build,$(BUILD_SAN),$(SAN_CONFIG))

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD_SAN) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The parts of `make test` and their order (one build of a tree at a time; the next tree's
# build after the whole of this one).
.PHONY: window-programs-normal window-programs-san window-tests-normal window-tests-san \
	other-tests-normal other-tests-san
window-programs-normal: deps
	$(call cmake_build,$(BUILD),$(NORMAL_CONFIG),$(WINDOW_PROGRAMS),build-window.log,the window's programs )
window-programs-san: deps
	$(call cmake_build,$(BUILD_SAN),$(SAN_CONFIG),$(WINDOW_PROGRAMS),build-window.log,the window's programs )
window-tests-normal: window-programs-normal
	cd $(BUILD)/tests && ctest --output-on-failure -j $(JOBS) -R $(WINDOW_TESTS)
window-tests-san: window-programs-san
	cd $(BUILD_SAN)/tests && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -R $(WINDOW_TESTS)
other-tests-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -E $(WINDOW_TESTS)
other-tests-san: build-san
	cd $(BUILD_SAN) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) -E $(WINDOW_TESTS)
ifdef HR_IN_TEST
build: | window-programs-normal
window-programs-san: | build
build-san: | window-programs-san
build-fuzz: | build-san
endif

# The libFuzzer programs: clang with ASan and UBSan, in a build directory of their own.
# `make test` runs each over its seed corpus (tests/fuzz/corpus/NAME); `make fuzz` fuzzes each
# for FUZZ_SECONDS.
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
build-fuzz: deps
	$(call cmake_build,$(BUILD_FUZZ),$(HR_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14,--target fuzzers)

test-fuzz: build-fuzz
	./tests/fuzz/run-fuzzers $(BUILD_FUZZ)

fuzz: build-fuzz
	./tests/fuzz/run-fuzzers $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The long forms of the stress tests: 1,000 scene loads and valgrind on the tour, 1,000 kills
# during saves, and the ad server's two-process and slow-client runs five times as long.
soak: build
	./tests/soak/run-soak $(BUILD)/haulroute 1000
	cd $(BUILD) && HR_SOAK_SCALE=5 ./tests/haulroute_tests \
		--gtest_filter='CrashSafeSave.*:AdServerProgram.TwoServers*:AdServerUnderAttack.*'

SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null)

format: deps
	@clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run --Werror $(SOURCES) && echo "clang-format: clean"

# Every #include against the layer order of docs/layers.md.
.PHONY: check-layers
check-layers:
	@./scripts/check-layers

# Every object found by a name written out in place, or by its child position, in src/.
.PHONY: check-names
check-names:
	@./scripts/check-names


bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
