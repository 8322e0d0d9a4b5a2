# Set-up and everyday commands. Each target installs what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps configure build test bench play clean web serve-web test-web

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

play: build
	$(BUILD_DIR)/korvessa

web:
	scripts/build-web

serve-web: web
	python3 scripts/serve-web.py --host $(WEB_HOST) --port $(WEB_PORT)

test-web: web
	scripts/test-web

clean:
	rm -rf $(BUILD_DIR)
