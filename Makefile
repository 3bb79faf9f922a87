# Dusklin: `make play` builds and starts the game, `make test` builds and runs every test.
# Both install the Debian packages they need first.

BUILD   ?= build
RELEASE ?= build-release
MINGW   ?= build-mingw
WEB     ?= build-web
PORT    ?= 8000
FUZZ    ?= build-fuzz
WERROR  ?= OFF
JOBS    ?= $(shell nproc)

BUILD_PACKAGES  = g++ make cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
                  libpng-dev nlohmann-json3-dev libsdl2-dev libgl-dev libx11-dev libncurses-dev \
                  libpqxx-dev libboost-dev libsqlite3-dev libssl-dev
# The store tests start their own PostgreSQL from the server package's programs; the server's
# HTTP tests and make load are Python scripts, their WebSocket clients Debian's python3-websockets.
TEST_PACKAGES   = g++-mingw-w64-x86-64 xvfb xauth xdotool x11-utils wine wine64 imagemagick tmux unzip \
                  openbox postgresql python3 python3-websockets
# The terminal's direct-colour entries (xterm-direct, tmux-direct) for 24-bit colour.
PLAY_PACKAGES   = ncurses-term
# Only the benchmark compares the path finder with another A*; nothing else links it.
BENCH_PACKAGES  = libtcod-dev
# make package: the manual pages, the Debian package's dependencies and its check.
PACKAGE_PACKAGES = help2man dpkg-dev lintian
# The browser build and its tests; npm comes with the machine's Node.js.
WEB_PACKAGES    = emscripten chromium
FUZZ_PACKAGES   = clang libclang-rt-14-dev

# make fuzz runs each fuzz target this long; make soak plays this many keys.
FUZZ_SECONDS ?= 300
SOAK_KEYS    ?= 1000000
# A fuzz target for each folder of seeds in tests/fuzz/corpus, as the CMake build has it.
FUZZ_TARGETS  = $(sort $(notdir $(patsubst %/,%,$(wildcard tests/fuzz/corpus/*/))))

CMAKE_COMMON = -G Ninja -DDUSKLIN_WERROR=$(WERROR)

.PHONY: all help play play-tty test bench build release mingw windows web play-web web-test-driver \
        serve load fuzz-build fuzz soak package packages test-packages bench-packages web-packages \
        fuzz-packages package-packages format clean

all: build

# The README's target list says the same.
help:
	@echo "make play           build the window program alone and start the game in it, or in the terminal without a display (ARGS=\"--seed 42\")"
	@echo "make play-tty       build dusklin-tty alone and start the game in this terminal"
	@echo "make test           build with sanitizers, the Windows program, the browser page, the fuzz build and the packages, then run every test"
	@echo "make release        the fast build in $(RELEASE)/: the window, dusklin-tty, dusklin-headless and the tools"
	@echo "make build          the sanitizer build in $(BUILD)/ that the tests run (also plain make)"
	@echo "make windows        the Windows program $(MINGW)/platform/win32/dusklin.exe (same as make mingw)"
	@echo "make package        the Debian package $(RELEASE)/dusklin_*.deb and the Windows zip $(MINGW)/dusklin-*-windows.zip"
	@echo "make web            the browser page in $(WEB)/page/, built with Emscripten"
	@echo "make play-web       build the browser page and serve it on 127.0.0.1 (PORT=$(PORT))"
	@echo "make serve          build the page and dusklin-server and serve them on 127.0.0.1:8080 with SQLite (SERVE_ARGS=\"--listen HOST:PORT\")"
	@echo "make bench          the benchmark figures, on the release build, and the page's in Chromium"
	@echo "make load           the server's figures: verified runs a second, one replay against the headless program, 64 clients' latency, live keys' latency to 1 to 1000 spectators"
	@echo "make fuzz           run each fuzz target for FUZZ_SECONDS ($(FUZZ_SECONDS)) in the clang build $(FUZZ)/ (-j3: side by side)"
	@echo "make soak           play SOAK_KEYS ($(SOAK_KEYS)) random keys with the invariants checked after each"
	@echo "make format         clang-format over the sources"
	@echo "make packages       install the Debian packages the build needs (test-packages: the tests' too)"
	@echo "make clean          remove $(BUILD)/, $(RELEASE)/, $(MINGW)/, $(WEB)/ and $(FUZZ)/"
	@echo "make help           this list"

packages:
	@tools/install-packages $(BUILD_PACKAGES) $(PLAY_PACKAGES)

test-packages: packages package-packages
	@tools/install-packages $(TEST_PACKAGES)

package-packages:
	@tools/install-packages $(PACKAGE_PACKAGES)

bench-packages: packages
	@tools/install-packages $(BENCH_PACKAGES)

web-packages:
	@tools/install-packages $(WEB_PACKAGES)

fuzz-packages: packages
	@tools/install-packages $(FUZZ_PACKAGES)

# Tests run on a build with AddressSanitizer and UndefinedBehaviorSanitizer. They run the fuzz
# targets and the soak from the fuzz build, the Windows programs from the mingw build and the page
# from the browser build, wherever FUZZ, MINGW and WEB put them.
build: packages
	cmake -S . -B $(BUILD) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DDUSKLIN_SANITIZE=ON \
	      -DDUSKLIN_FUZZ_DIR=$(abspath $(FUZZ)) -DDUSKLIN_MINGW_DIR=$(abspath $(MINGW)) \
	      -DDUSKLIN_WEB_DIR=$(abspath $(WEB)) -DDUSKLIN_PACKAGE_DIR=$(abspath $(RELEASE))
	cmake --build $(BUILD) -j $(JOBS)

release: packages
	cmake -S . -B $(RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)

# One program of the release build and what it links: make play and make play-tty start theirs as
# soon as it is built.
release-program-%: packages
	cmake -S . -B $(RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target $*

# The game library, and the Windows program, cross-compiled with mingw-w64.
mingw: test-packages
	cmake -S . -B $(MINGW) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DDUSKLIN_GAME_ONLY=ON
	cmake --build $(MINGW) -j $(JOBS)

# The Windows program alone: $(MINGW)/platform/win32/dusklin.exe, which runs under Wine too.
windows: mingw

# The Debian package of the release build's programs, and the zip of the Windows program.
package: release mingw package-packages
	cmake --build $(RELEASE) -j $(JOBS) --target package-files
	cd $(RELEASE) && cpack -G DEB
	cd $(MINGW) && cpack -G ZIP

# The game in a browser tab: $(WEB)/page holds the page, the script and the WebAssembly module.
# Emscripten's tools find their own JavaScript modules through NODE_PATH.
web: web-packages
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB) -j $(JOBS)

# make play-web PORT=8080 serves on another port.
play-web: web
	@echo "Open http://127.0.0.1:$(PORT)/ in a browser (Ctrl+C here stops the server)."
	python3 -m http.server $(PORT) --bind 127.0.0.1 --directory $(WEB)/page

# The browser tests' driver, pinned in tests/web/package-lock.json, installed beside the build.
web-test-driver: web
	mkdir -p $(WEB)/node
	cp tests/web/package.json tests/web/package-lock.json $(WEB)/node/
	cd $(WEB)/node && npm ci --ignore-scripts --no-audit --no-fund

# The libFuzzer targets and the soak, built by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer and optimised, so that long runs get far.
fuzz-build: fuzz-packages
	cmake -S . -B $(FUZZ) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUSKLIN_FUZZ=ON \
	      -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ) -j $(JOBS)

# Each target for FUZZ_SECONDS, growing its corpus in $(FUZZ)/corpus from the seeds in the repo,
# then a line per target: executions, executions a second, corpus, longest input, findings. A
# finding is written to $(FUZZ)/NAME-crash-* (or -timeout-, -leak-) and ends that target's run;
# make fuzz fails once all have run. make -j3 fuzz runs the targets side by side, a core each.
# The tests' short runs read the same flags file.
FUZZ_RUNS = $(addprefix fuzz-run-,$(FUZZ_TARGETS))
.PHONY: $(FUZZ_RUNS)

fuzz: $(FUZZ_RUNS)
	@tests/fuzz/campaign.sh summary $(FUZZ) $(FUZZ_TARGETS)

$(FUZZ_RUNS): fuzz-run-%: fuzz-build
	@tests/fuzz/campaign.sh run $(FUZZ) $* $(FUZZ_SECONDS)

soak: fuzz-build
	$(FUZZ)/tests/soak/dusklin-soak $(SOAK_KEYS)

# Everything the tests need is built first, so a test that would skip for want of it fails here.
test: test-packages fuzz-build build mingw web-test-driver package
	DUSKLIN_REQUIRE_ALL_TESTS=1 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The benchmark's packages go in first, so that configuring the release build finds them. Then
# the page's figures, measured in Chromium, its replay held against the native one of its keys.
bench: bench-packages release web-test-driver
	$(RELEASE)/bench/dusklin_bench
	PAGE_DIR=$(abspath $(WEB))/page HEADLESS=$(abspath $(RELEASE))/platform/headless/dusklin-headless \
	  WORK=$(abspath $(RELEASE))/web-bench NODE_PATH=$(abspath $(WEB))/node/node_modules \
	  NATIVE_BENCH=$(abspath $(RELEASE))/bench/dusklin_bench node tests/web/browser_test.js bench

# The game with the daily challenge and the proven boards, its runs in the SQLite file of the user's
# data folder; dusklin-server prints the address it serves.
serve: web release
	$(RELEASE)/server/dusklin-server --page $(WEB)/page $(SERVE_ARGS)

# The server's figures on the release build, printed: nothing here passes or fails by time. The
# live runs' figures start a PostgreSQL cluster of their own for the two instances.
load: release
	@tools/install-packages python3 python3-websockets postgresql
	python3 bench/server_load.py $(RELEASE)
	python3 bench/live_load.py $(RELEASE)

# make play ARGS="--seed 42" or ARGS="run.log" passes ARGS to the game. Without a display the
# window would open nowhere, so the game is played in the terminal instead, and that is said first.
play:
	@case "$$SDL_VIDEODRIVER" in offscreen* | dummy*) why="SDL_VIDEODRIVER is $$SDL_VIDEODRIVER" ;; \
	 "") [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] || why="DISPLAY and WAYLAND_DISPLAY are not set" ;; esac; \
	 if [ -n "$$why" ]; then echo "make play: no display ($$why), so the game starts in this terminal (make play-tty)"; \
	   $(MAKE) --no-print-directory play-tty; \
	 else $(MAKE) --no-print-directory release-program-dusklin && $(RELEASE)/platform/sdl/dusklin $(ARGS); fi

# The game in this terminal, whatever the display: over ssh, in tmux, in a container.
play-tty:
	@$(MAKE) --no-print-directory release-program-dusklin-tty
	$(RELEASE)/platform/tty/dusklin-tty $(ARGS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(RELEASE) $(MINGW) $(WEB) $(FUZZ)
