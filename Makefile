# The two commands of the README: `make run` and `make test`. Each sets up everything first.
JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_SAN ?= build-san
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build build-san test-normal test-san format format-check bench clean \
	build-fuzz test-fuzz fuzz soak

# With a display the game opens its window and the player plays (progress kept in the usual
# data directory). Without one it plays the headless tour from a fresh data directory, so it
# meets the first-launch consent screen.
run: build
	@if [ -n "$${DISPLAY}$${WAYLAND_DISPLAY}" ]; then \
		./$(BUILD)/haulroute; \
	else \
		rm -rf $(BUILD)/tour-data; \
		./$(BUILD)/haulroute-headless --data-dir $(BUILD)/tour-data --script assets/tour.hrs && \
		echo "make run: no display, so the headless tour played. On a desktop (DISPLAY or" \
		     "WAYLAND_DISPLAY set) 'make run' opens the window; or: ./$(BUILD)/haulroute"; \
	fi

test: check-layers format-check test-normal test-san test-fuzz

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DHR_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

build-san: deps
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DHR_SANITIZE=ON -DHR_BENCH=OFF -DHR_WERROR=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-san: build-san
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS)

# The libFuzzer programs: clang with ASan and UBSan, in a build directory of their own.
# `make test` runs each over its seed corpus (tests/fuzz/corpus/NAME); `make fuzz` fuzzes each
# for FUZZ_SECONDS.
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
build-fuzz: deps
	cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzzers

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


bench: build
	for b in $(BUILD)/bench/bench_*; do $$b; done

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
