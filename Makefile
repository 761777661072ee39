# Veltrine: `make run` builds and starts the app, `make test` builds and runs
# every test. Both install whatever Debian packages are missing first.
BUILD_DIR ?= build
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: all deps deps-fuzz build test test-fast test-sanitize fuzz run bench bench-hostile clean format package

all: build

deps:
	@scripts/install-deps.sh build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The app embeds the built page, so the page is built first.
build: deps ui $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Every test, then every test again with AddressSanitizer and
# UndefinedBehaviorSanitizer (the corpus run included), each fuzz target for
# FUZZ_SECONDS, then the page's own tests; any report or finding fails.
test: test-fast test-sanitize fuzz test-ui

test-fast: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

$(SANITIZE_DIR)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_SANITIZE=ON

test-sanitize: deps $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 900

# The page (ui/): packages from the lockfile (again only when it changed),
# type check and build into ui/dist, unit tests, then the end-to-end flows in
# Debian's Chromium against veltrine-bridge and the real core.
.PHONY: ui test-ui bench-ui
UI_DIR ?= ui

$(UI_DIR)/node_modules/.package-lock.json: $(UI_DIR)/package-lock.json
	@scripts/install-deps.sh ui
	cd $(UI_DIR) && npm ci --no-audit --no-fund

ui: $(UI_DIR)/node_modules/.package-lock.json
	cd $(UI_DIR) && npm run build

test-ui: ui build
	@scripts/install-deps.sh ui
	cd $(UI_DIR) && npm test
	cd $(UI_DIR) && VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge \
		VELTRINE_ARTIFACTS=$(abspath $(BUILD_DIR))/artifacts/ui npm run e2e

bench-ui: ui build
	@scripts/install-deps.sh ui
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/ui_switch_bench.mjs
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/preview_bench.mjs
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/thumbnail_memory_bench.mjs
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/ui_batch_bench.mjs
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/ui_profile_bench.mjs
	VELTRINE_BRIDGE=$(abspath $(BUILD_DIR))/tools/veltrine-bridge node bench/ui_separations_bench.mjs
	bench/check_switch_bench.py --bridge $(abspath $(BUILD_DIR))/tools/veltrine-bridge

deps-fuzz:
	@scripts/install-deps.sh fuzz

$(FUZZ_DIR)/CMakeCache.txt: | deps-fuzz
	CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_FUZZ=ON

# Each fuzz target for FUZZ_SECONDS from its seeds (scripts/run-fuzzers.sh).
fuzz: deps-fuzz $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The Debian packages veltrine-cli and veltrine, into $(BUILD_DIR)/packages/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		echo "No display to show Veltrine on (neither DISPLAY nor WAYLAND_DISPLAY is set)."; \
	else \
		$(BUILD_DIR)/src/app/veltrine; \
	fi

bench: build
	@scripts/install-deps.sh bench
	bench/inspect_bench.sh $(BUILD_DIR)/tools/veltrine-cli
	bench/separations_bench.sh $(BUILD_DIR)/tools/veltrine-cli
	bench/compare_separations.py --cli $(BUILD_DIR)/tools/veltrine-cli

# Time and peak memory on crafted hostile documents and over the corpus.
bench-hostile: build
	@scripts/install-deps.sh bench
	bench/hostile_bench.py --cli $(BUILD_DIR)/tools/veltrine-cli

format:
	find src tools tests -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
