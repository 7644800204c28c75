# The two commands a fresh machine needs: `make run` and `make check`.
# Both install missing Debian packages first (scripts/install-deps).

BUILD_DIR ?= build
ASAN_DIR ?= build-asan
GCC_DIR ?= build-gcc
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The project's own builds turn warnings into errors (a user's plain cmake
# does not).
CMAKE_FLAGS = -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMIRVO_WERROR=ON
# Seconds each fuzz target runs in `make check`. The benchmarks run once, in
# the optimised build only.
FUZZ_SECONDS ?= 30

.PHONY: run check build asan gcc install deps format clean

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

# The programs and manuals once more with GCC, without the tests: the
# package builds with either compiler, and with no GoogleTest.
gcc: deps
	cmake -S . -B $(GCC_DIR) -G Ninja -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
	  -DCMAKE_BUILD_TYPE=Release -DMIRVO_WERROR=ON -DMIRVO_TESTS=OFF
	cmake --build $(GCC_DIR) -j $(JOBS)

# make install PREFIX=/opt/mirvo (and DESTDIR=... for a staged install).
install: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cmake --install $(BUILD_DIR)

run: build
	./scripts/run-default $(BUILD_DIR)

check: build asan gcc
	ctest --test-dir $(BUILD_DIR) -j $(JOBS) --output-on-failure --label-exclude fuzz
	ctest --test-dir $(ASAN_DIR) -j $(JOBS) --output-on-failure --label-exclude bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(GCC_DIR)
