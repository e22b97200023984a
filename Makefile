# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
SAN_DIR ?= build-sanitize
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
SAN_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDELO_SANITIZE=ON -DVARDELO_BENCHMARKS=OFF

.PHONY: deps configure build build-program run test test-sanitize format-check bench package install-check clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/app/vardelo

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

test-sanitize: deps
	cmake -S . -B $(SAN_DIR) $(SAN_FLAGS)
	cmake --build $(SAN_DIR)
	cd $(SAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j2

format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

bench: build
	for b in $(BUILD_DIR)/bench/*Bench $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

# The program alone: packaging and the install check need neither the tests
# nor the benchmarks.
build-program: configure
	cmake --build $(BUILD_DIR) --target vardelo vardelo_docs

# A Debian package, $(BUILD_DIR)/vardelo_1.0_<arch>.deb.
package: build-program
	cd $(BUILD_DIR) && cpack -G DEB

# Installs into a temporary directory, validates the desktop files and checks
# the package (scripts/check-install.sh).
install-check: build-program
	bash scripts/check-install.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR)
