# The two commands of the README, and the long runs. Every target sets up what it needs.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: setup build run test test-asan bench fuzz test-long clean

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The interactive shell on the data folder's own document, made on first use.
run: build
	./$(BUILD)/app/brantovale -i -N

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE long

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE long

test-long: build
	BV_LONG=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Every *_fuzz.cpp as a libFuzzer program (clang, with the sanitizers), FUZZ_SECONDS each.
# Every target runs even when an earlier one finds something (its crash file is kept in
# $(FUZZ_BUILD)/findings/<target>/); the summary lists them all and the rule then fails.
fuzz: setup
	@bash tools/setup.sh clang libclang-rt-14-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_FUZZ=ON -DBV_SANITIZE=ON
	@failed=""; \
	while read -r target path seeds; do \
	  [ -n "$$target" ] || continue; \
	  if ! cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $$target; then failed="$$failed $$target(build)"; continue; fi; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$target $(FUZZ_BUILD)/findings/$$target; \
	  echo "Fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  ./$(FUZZ_BUILD)/$$path -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_BUILD)/findings/$$target/ \
	    $(FUZZ_BUILD)/corpus/$$target $$([ -d "$$seeds" ] && echo $$seeds) < /dev/null || failed="$$failed $$target"; \
	done < $(FUZZ_BUILD)/fuzz_targets.txt; \
	if [ -n "$$failed" ]; then echo "Fuzz findings:$$failed (see $(FUZZ_BUILD)/findings)"; exit 1; fi; \
	echo "Every fuzz target ran clean for $(FUZZ_SECONDS) s"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
