# One entry point for everything: `make run`, `make serve`, `make test`, `make bench`.
SHELL := /bin/bash
BUILD := build
NATIVE := $(BUILD)/native
PORT ?= 4173
JOBS ?= $(shell nproc)

.PHONY: all deps editor shell native build run serve test test-native test-unit test-e2e test-desktop bench clean

all: build

deps:
	@scripts/bootstrap.sh

editor: deps
	@node scripts/pack-splash-screens.mjs
	@npx vite build --config editor/vite.config.ts --logLevel warn
	@npx vite build --config bin/cli/vite.config.ts

native: editor
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEDITOR_DIST=$(CURDIR)/$(BUILD)/editor-dist >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

# Only the player shells, copied into the editor's build where `make serve` serves it.
shell: editor
	@cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DEDITOR_DIST=$(CURDIR)/$(BUILD)/editor-dist >/dev/null
	@cmake --build $(NATIVE) --target publish_shells -j $(JOBS)

build: native

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: the desktop editor needs one; use 'make serve' to open the editor in a browser."; exit 1; fi
	@$(NATIVE)/host/zarvok

serve: shell
	@node scripts/serve.mjs --port $(PORT)

test: build
	@scripts/test.sh

test-native: build
	@cd $(NATIVE) && ctest --output-on-failure -j $(JOBS)

test-unit: deps
	@npx vitest run --config editor/vite.config.ts

test-e2e: build
	@npx vitest run --config tests/e2e/vitest.config.ts

test-desktop: build
	@E2E_SUITE=desktop xvfb-run -a -s "-screen 0 1600x1000x24" npx vitest run --config tests/e2e/vitest.config.ts

bench: build
	@scripts/bench.sh

clean:
	rm -rf $(BUILD)
