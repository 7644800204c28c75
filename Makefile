# The two commands a fresh machine needs: `make run` and `make check`.
# Both install missing Debian packages first (scripts/install-deps).

BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Seconds each fuzz target runs in `make check`. The benchmarks run once, in
# the optimised build only.
FUZZ_SECONDS ?= 30

.PHONY: run check build asan deps format clean

deps:
	@./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The sanitizer build: light optimisation and line tables only, which keeps
# the reports' stacks readable and compiles faster on small machines.
asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
	  -DMIRVO_SANITIZE=ON -DMIRVO_FUZZ=ON -DMIRVO_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(ASAN_DIR) -j $(JOBS)

run: build
	./scripts/run-default $(BUILD_DIR)

check: build asan
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --label-exclude fuzz
	ctest --test-dir $(ASAN_DIR) -j $(JOBS) --output-on-failure --label-exclude bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
