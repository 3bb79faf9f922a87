# Dusklin: `make play` builds and starts the game, `make test` builds and runs every test.
# Both install the Debian packages they need first.

BUILD   ?= build
RELEASE ?= build-release
MINGW   ?= build-mingw
WERROR  ?= OFF
JOBS    ?= $(shell nproc)

BUILD_PACKAGES  = g++ make cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
                  libpng-dev nlohmann-json3-dev libsdl2-dev libgl-dev
TEST_PACKAGES   = g++-mingw-w64-x86-64 xvfb xauth xdotool x11-utils wine wine64
PLAY_PACKAGES   =

CMAKE_COMMON = -G Ninja -DDUSKLIN_WERROR=$(WERROR)

.PHONY: all play test bench build release mingw packages test-packages format clean

all: build

packages:
	@tools/install-packages $(BUILD_PACKAGES) $(PLAY_PACKAGES)

test-packages: packages
	@tools/install-packages $(TEST_PACKAGES)

# Tests run on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
build: packages
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DDUSKLIN_SANITIZE=ON
	cmake --build $(BUILD) -j $(JOBS)

release: packages
	cmake -S . -B $(RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

# The game library, and the Windows program, cross-compiled with mingw-w64.
mingw: test-packages
	cmake -S . -B $(MINGW) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDUSKLIN_GAME_ONLY=ON
	cmake --build $(MINGW) -j $(JOBS)

test: test-packages build mingw
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: release
	$(RELEASE)/bench/dusklin_bench

play: release
	@if [ -x $(RELEASE)/platform/sdl/dusklin ]; then \
	  $(RELEASE)/platform/sdl/dusklin; \
	else \
	  echo "There is no playable front end yet: the window program has not been built."; exit 1; \
	fi

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(RELEASE) $(MINGW)
