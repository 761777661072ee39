# Veltrine: `make run` builds and starts the app, `make test` builds and runs
# every test. Both install whatever Debian packages are missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build test run bench clean format

all: build

deps:
	@scripts/install-deps.sh build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

run: build
	@if [ -x $(BUILD_DIR)/src/app/veltrine ]; then \
		$(BUILD_DIR)/src/app/veltrine; \
	else \
		echo "The desktop app is not built yet; the inspection engine is:"; \
		echo "  $(BUILD_DIR)/tools/veltrine-cli inspect FILE.pdf"; \
	fi

bench: build
	@scripts/install-deps.sh bench
	bench/inspect_bench.sh $(BUILD_DIR)/tools/veltrine-cli

format:
	find src tools tests -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
