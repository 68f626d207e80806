# The two commands: `make run` and `make test`. `make bench` builds the benchmarks.
JOBS ?= $(shell nproc)
CMAKE_COMMON = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# Paths relative to the checkout, so clones in other folders share ccache hits.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: run test bench fuzz deps build-run build-test format format-check clean

deps:
	@scripts/install-deps

build-run: deps
	@cmake -S . -B build/run $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIMO_TESTS=OFF >/dev/null
	@cmake --build build/run -j $(JOBS)

run: build-run
	build/run/bin/nuwrite $(ARGS)

build-test: deps
	@cmake -S . -B build/test $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DFOLIMO_SANITIZE=ON \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
	@cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest -j $(JOBS) --output-on-failure

bench: deps
	@cmake -S . -B build/bench $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DFOLIMO_TESTS=OFF -DFOLIMO_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@echo "benchmarks are in build/bench/bin"

# libFuzzer targets built with clang under ASan and UBSan, each run for
# FUZZ_SECONDS, as many at once as there are cores (FUZZ_JOBS).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
fuzz: deps
	@cmake -S . -B build/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-19 \
		-DCMAKE_CXX_COMPILER=clang++-19 -DFOLIMO_SANITIZE=ON -DFOLIMO_FUZZ=ON -DFOLIMO_TESTS=OFF -DFOLIMO_WERROR=OFF >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	@fuzz/run build/fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Formats the files this branch changes (against main) and the uncommitted ones.
format:
	@{ git diff --name-only --diff-filter=d $$(git merge-base HEAD main 2>/dev/null || echo HEAD) -- '*.h' '*.cpp'; \
	   git ls-files --others --exclude-standard -- '*.h' '*.cpp'; } | sort -u | xargs -r clang-format -i

format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
