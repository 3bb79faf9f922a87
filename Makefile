# Dusklin: `make play` builds and starts the game, `make test` builds and runs every test.
# Both install the Debian packages they need first.

BUILD   ?= build
RELEASE ?= build-release
MINGW   ?= build-mingw
WERROR  ?= OFF
JOBS    ?= $(shell nproc)

BUILD_PACKAGES  = g++ make cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
                  libpng-dev nlohmann-json3-dev libsdl2-dev libgl-dev libx11-dev
TEST_PACKAGES   = g++-mingw-w64-x86-64 xvfb xauth xdotool x11-utils wine wine64 imagemagick
PLAY_PACKAGES   =

CMAKE_COMMON = -G Ninja -DDUSKLIN_WERROR=$(WERROR)

.PHONY: all help play test bench build release mingw windows packages test-packages format clean

all: build

# The README's target list says the same.
help:
	@echo "make play           build the release build and start the game in a window (ARGS=\"--seed 42\")"
	@echo "make test           build with sanitizers and the Windows program, then run every test"
	@echo "make release        the fast build in $(RELEASE)/: the window, dusklin-headless and the tools"
	@echo "make build          the sanitizer build in $(BUILD)/ that the tests run (also plain make)"
	@echo "make windows        the Windows program $(MINGW)/platform/win32/dusklin.exe (same as make mingw)"
	@echo "make bench          the benchmark figures, on the release build"
	@echo "make format         clang-format over the sources"
	@echo "make packages       install the Debian packages the build needs (test-packages: the tests' too)"
	@echo "make clean          remove $(BUILD)/, $(RELEASE)/ and $(MINGW)/"
	@echo "make help           this list"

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

# The Windows program alone: $(MINGW)/platform/win32/dusklin.exe, which runs under Wine too.
windows: mingw

test: test-packages build mingw
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: release
	$(RELEASE)/bench/dusklin_bench

# make play ARGS="--seed 42" or ARGS="run.log" passes ARGS to the game. Without a display the
# window would open nowhere, so that is said before anything is installed or built.
play:
	@case "$$SDL_VIDEODRIVER" in offscreen* | dummy*) why="SDL_VIDEODRIVER is $$SDL_VIDEODRIVER" ;; \
	 "") [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || why="DISPLAY and WAYLAND_DISPLAY are not set" ;; esac; \
	 if [ -n "$$why" ]; then echo "make play: no display to open the window on ($$why);" \
	   "make release builds $(RELEASE)/platform/headless/dusklin-headless, which plays the game without one" >&2; \
	   exit 1; fi
	@$(MAKE) --no-print-directory release
	$(RELEASE)/platform/sdl/dusklin $(ARGS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(RELEASE) $(MINGW)
