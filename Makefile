# Thin wrappers over CMake. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench fuzz package test-package test-classeur clean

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

clean:
	rm -rf $(BUILD_DIR) build-package
