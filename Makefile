# Thin wrappers over CMake. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench fuzz package test-package test-classeur clean web test-web bench-web

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/bin/pelvaro ]; then $(BUILD_DIR)/bin/pelvaro; \
	else echo "Built. The desktop program is not part of this build yet."; fi

bench: build
	bash bench/run.sh $(BUILD_DIR)

# The fuzz target under ASan + UBSan for FUZZ_SECONDS (its own build folder, clang).
FUZZ_SECONDS ?= 300
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/lancer.sh
# The Debian package, built in its own folder without tests or benchmarks.
package:
	bash scripts/test-package.sh --build-only

# Installs the package on this machine, tries it, removes it: not part of `make test`.
test-package:
	bash scripts/test-package.sh

# Opens pelvaro-liste's workbooks in LibreOffice (installed on first use): not part of `make test`.
test-classeur: build
	bash scripts/test-classeur.sh $(BUILD_DIR)

# The browser version: build-web/site, a static folder (emscripten, chromium and puppeteer-core
# are installed by scripts/install-web-deps.sh), its lexicon from the native build.
WEB_BUILD_DIR ?= build-web
web: configure
	bash scripts/build-web.sh $(WEB_BUILD_DIR) $(JOBS) $(BUILD_DIR)

# Its tests compare the page with pelvaro-liste, built natively for the purpose.
test-web: web configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelvaro-liste
	bash scripts/test-web.sh $(WEB_BUILD_DIR) $(BUILD_DIR)

bench-web: web configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelvaro-bench-phases
	node web/test/bench-page.js $(WEB_BUILD_DIR)/site $(BUILD_DIR)/bin/pelvaro-bench-phases \
		../shared/corpus/big/all.txt $$(bash bench/corpus.sh 20 | head -1)

clean:
	rm -rf $(BUILD_DIR) build-package $(WEB_BUILD_DIR)
