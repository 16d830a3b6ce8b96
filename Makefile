# The two commands of the README: `make run` and `make test`. Each sets up everything first.
JOBS ?= $(shell nproc)
BUILD ?= build
BUILD_SAN ?= build-san
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build build-san test-normal test-san format format-check bench clean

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

test: check-layers format-check test-normal test-san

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
	rm -rf $(BUILD) $(BUILD_SAN)
