# The two commands of the README, and their pieces.
#   make demo  - build and start a local game in this terminal
#   make test  - build and run every test, normally and under ASan + UBSan,
#                build the Debian packages and check them with lintian, and run
#                each fuzz target over its corpus and for a short while
#   make fuzz  - every fuzz target for FUZZ_SECONDS (all at once)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds per target: a long run by hand, and the short one of `make test`
# (six targets at once, about a minute of fuzzing in all).
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 10
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DSLAMBO_WERROR=ON

.PHONY: all deps build test test-normal test-asan test-package test-fuzz fuzz fuzz-build demo bench package clean

all: build

# The Debian packages the build needs, installed when missing (apt-get).
deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSLAMBO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets of fuzz/, built with clang under ASan and UBSan.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DSLAMBO_FUZZ=ON -DSLAMBO_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

test-fuzz: fuzz-build
	./fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

fuzz: fuzz-build
	./fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test: test-normal test-asan test-package test-fuzz

# Only what the game needs: the two programs and COMMENT.DAT, no tests.
demo: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target slambo quipvt comment_dat
	./scripts/demo.sh $(BUILD)

bench: build
	for b in $(BUILD)/bench/*-bench; do $$b || exit 1; done

# The Debian packages (slambo, and libvantor-dev for door authors), checked
# by lintian when it is installed (required by `make test`, which runs this
# with LINTIAN=required): no error, no warning.
LINTIAN ?= when-present
PACKAGES = $(BUILD)/slambo_*.deb $(BUILD)/libvantor-dev_*.deb
# Only what the packages hold is built (not the tests).
package: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target package_contents
	cd $(BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then \
	  echo "lintian" $(PACKAGES); \
	  lintian --fail-on error,warning $(PACKAGES); \
	elif [ "$(LINTIAN)" = required ]; then \
	  echo "lintian is not installed (./scripts/install-deps.sh installs it)"; exit 1; \
	else \
	  echo "lintian is not installed: the package was not checked"; \
	fi

test-package: build
	rm -f $(PACKAGES)
	$(MAKE) package LINTIAN=required

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
