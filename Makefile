# The two commands of the README, and the long runs. Every target sets up what it needs.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
LOCKS_BUILD ?= build-locks
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
FUZZ_TIMEOUT ?= 60
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Line tables only: the sanitizers' reports need file and line, and the whole tree with full debug
# information does not fit on a CI disk.
ASAN_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DBV_SANITIZE=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"

.PHONY: setup build run test test-general test-asan test-asan-shuffled check-locks bench bench-long fuzz test-long clean install package

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja: | setup
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The interactive shell on the sample document "Duvi Widgets": the data folder's copy, made
# from the program's sample on first use and never replaced afterwards.
# The windowed program on the sample when a display is there, the command-line shell otherwise.
run: build
	./$(BUILD)/app/brantovale -W

# The program and its desktop files into PREFIX (DESTDIR honoured), and the Debian package
# (build/package/brantovale_<version>_amd64.deb): only the program is built for them.
PREFIX ?= /usr/local
install: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target brantovale
	cmake --install $(BUILD) --prefix $(PREFIX)

package: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target brantovale
	cd $(BUILD) && cpack -G DEB

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE long

# The same suite with every fast path off (BV_GENERAL_PATHS=1, foundation/path_switches.h):
# the general paths alone must pass every test the fast paths pass; a test of a fast path
# pins the switch it tests. The script folders' ".general" runs are left out (the master
# switch makes them the same runs again). GENERAL_FOLDERS="storage import" runs only the
# tests of those folder libraries.
GENERAL_FOLDERS ?=
empty :=
space := $(empty) $(empty)
GENERAL_SELECT = $(if $(GENERAL_FOLDERS),-L '^folder:($(subst $(space),|,$(strip $(GENERAL_FOLDERS))))$$')
test-general: build
	BV_GENERAL_PATHS=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE long -E '\.general$$' $(GENERAL_SELECT)

# Every test but the long ones under the sanitizers, one folder library at a time: the whole
# tree's sanitized test programs do not fit on a disk together (tools/test_asan_by_folder.sh).
# ASAN_FOLDERS="storage lists" runs only those folders.
test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja $(ASAN_FLAGS)
	bash tools/test_asan_by_folder.sh $(ASAN_BUILD) $(JOBS) $(ASAN_FOLDERS)

# The storage and script test programs whole, shuffled and twice, under the sanitizers
# (CI runs it after `make test`): only those programs and what they link are built.
test-asan-shuffled: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja $(ASAN_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target bv_storage_tests bv_script_tests
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L shuffle -R '^(storage|script)_'

# The lock annotations checked by clang (-Wthread-safety as errors): the sources that name the
# locks of platform/thread_annotations.h compiled in a clang build, nothing linked or run
# (tools/check_locks.sh; CI runs it after `make test`).
check-locks: setup
	@bash tools/setup.sh clang
	CC=clang CXX=clang++ cmake -S . -B $(LOCKS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g0"
	bash tools/check_locks.sh $(LOCKS_BUILD) $(JOBS)

test-long: build
	BV_LONG=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# The long form: the year's books and the selections at a million transactions, the list
# window on the desktop host at 100,000 (`make bench` pages a book of 10,000).
bench-long: setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_year_posting bench_selection bench_list_desktop
	BV_BENCH_RECORDS=100000 BV_BENCH_ROUNDS=5 $(BENCH_BUILD)/bench/bench_list_desktop
	BV_BENCH_RECORDS=1000000 BV_BENCH_ROUNDS=1 $(BENCH_BUILD)/bench/bench_year_posting
	BV_BENCH_RECORDS=1000000 $(BENCH_BUILD)/bench/bench_selection --benchmark_filter='indexed search text'

# Every *_fuzz.cpp as a libFuzzer program (clang, with the sanitizers), FUZZ_SECONDS each and
# FUZZ_JOBS at a time; an input running past FUZZ_TIMEOUT seconds is a hang. Every target runs
# even when another finds something (its crash file is kept in $(FUZZ_BUILD)/findings/<target>/,
# its output in $(FUZZ_BUILD)/logs/); the summary lists them all and the rule then fails.
# FUZZ_TARGETS="a b" runs only those (a re-run after a mend).
fuzz: setup
	@bash tools/setup.sh clang libclang-rt-14-dev
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_FUZZ=ON -DBV_SANITIZE=ON
	@bash tools/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(JOBS) $(FUZZ_TIMEOUT) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
