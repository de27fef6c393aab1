# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)

.PHONY: all deps build run test format check-format clean

all: build

deps:
	scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

run:
	scripts/run.sh $(ARGS)

test:
	scripts/test.sh

check-format:
	scripts/check-format.sh

format:
	find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | xargs clang-format -i

clean:
	rm -rf build
