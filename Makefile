# Set-up and everyday commands. Each target installs what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The sanitizer and fuzz builds use clang and folders of their own, and at most 4 cores.
SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
CHECK_JOBS ?= 4
FUZZ_SECONDS ?= 60
SOAK_LEVELS ?= 50
CLANG_CMAKE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14
export ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0

.PHONY: deps configure build test bench bench-instructions deps-valgrind play clean deps-clang sanitize tsan fuzz web serve-web test-web balance

# The web build (its own packages: scripts/install-web-deps); serve-web takes WEB_HOST=0.0.0.0 to be
# reachable from a phone on the same network.
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8018

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/korvessa-bench
	@if command -v xvfb-run > /dev/null; then \
		xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD_DIR)/korvessa --bench-render 10 --mute; \
	else echo "bench: no xvfb-run, so no render benchmark"; fi

# Instructions a frame of the key benchmarks under callgrind: the figures of record, as they do not move
# with the machine's load (scripts/bench-instructions; writes $(BUILD_DIR)/bench-instructions.json).
bench-instructions: deps-valgrind build
	scripts/bench-instructions $(BUILD_DIR)

deps-valgrind:
	scripts/install-deps --valgrind

play: build
	$(BUILD_DIR)/korvessa

# The balance report in docs/balance/: both players and the idle one, BALANCE_SEEDS runs of each level each,
# BALANCE_JOBS runs at a time (0: one per core). Run it after any change to the levels or the game's numbers.
BALANCE_SEEDS ?= 20
BALANCE_JOBS ?= 0
balance: build
	$(BUILD_DIR)/korvessa-autoplay --report docs/balance --seeds $(BALANCE_SEEDS) --bot both --jobs $(BALANCE_JOBS)

web:
	scripts/build-web

serve-web: web
	python3 scripts/serve-web.py --host $(WEB_HOST) --port $(WEB_PORT)

test-web: web
	scripts/test-web

deps-clang:
	scripts/install-deps --clang

# The tests and tools with the address and undefined-behaviour sanitizers, then the bot through
# SOAK_LEVELS levels; any report fails the run.
sanitize: deps-clang
	$(CLANG_CMAKE) -B $(SANITIZE_DIR) -DKORVESSA_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(CHECK_JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(CHECK_JOBS)
	$(SANITIZE_DIR)/korvessa-autoplay --levels $(SOAK_LEVELS) --max-seconds 120 --seed 1 --quiet > $(SANITIZE_DIR)/soak.jsonl
	@tail -n 1 $(SANITIZE_DIR)/soak.jsonl

# The tests that load scenes on the loader thread, under ThreadSanitizer (g++): any race fails the run.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_DIR) -j $(CHECK_JOBS) --target korvessa-tests
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_DIR)/korvessa-tests --gtest_filter='ThreadedLoading.*:*SceneLoadTest.*'

# Each fuzz target for FUZZ_SECONDS seconds; a crash, leak or timeout fails the run.
fuzz: deps-clang
	$(CLANG_CMAKE) -B $(FUZZ_DIR) -DKORVESSA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(CHECK_JOBS) --target fuzz-targets
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(CHECK_JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR)
