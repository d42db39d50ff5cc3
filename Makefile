# Front door of the project. Every target installs what is missing first, so
# `make run` and `make test` work on a brand-new machine.
SHELL := /bin/bash
.DEFAULT_GOAL := test

HOST_BUILD := build/host
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Builds and the test suites that run in parallel use every core this
# process may run on (nproc follows taskset and cgroup limits).
JOBS ?= $(shell nproc)

.PHONY: deps web host build game typecheck test-unit test-host test-e2e test-webkit windows-check windows-configure test-windows package-windows test run bench fuzz package soak

# Everything, or with DEPS=--game only what building and running the game needs.
DEPS ?=
deps:
	@bash scripts/install-deps.sh $(DEPS)

# The front end, exported to out/ for the host to compile into its bundle.
web: deps
	npx vite build

# The native host; its build compiles out/ into the executables under build/,
# so the front end is exported first and the host never bundles a stale out/.
host: web
	cmake -S host -B $(HOST_BUILD) $(CMAKE_FLAGS) -DSOLITAIRE_TESTS=ON -DSOLITAIRE_BENCH=ON -DSOLITAIRE_SANITIZED_TESTS=ON
	cmake --build $(HOST_BUILD) -j$(JOBS)

# The game alone, for `make run`: only its packages, and only the solitaire
# target and what it is built from. A tree that `make build` configured keeps
# its tests and benchmarks; a new one is configured without them.
game: DEPS = --game
game: web
	@[ -f $(HOST_BUILD)/CMakeCache.txt ] || cmake -S host -B $(HOST_BUILD) $(CMAKE_FLAGS) \
	  -DSOLITAIRE_TESTS=OFF -DSOLITAIRE_BENCH=OFF -DSOLITAIRE_SANITIZED_TESTS=OFF
	cmake --build $(HOST_BUILD) -j$(JOBS) --target solitaire

build: host

typecheck: deps
	npx tsc --noEmit -p tsconfig.json

test-unit: deps
	npx vitest run

# In parallel: each test has its own scratch folder and display; the two
# that share xvfb-run's choice of display hold a lock (tests/shell_gtk).
test-host: build
	ctest --test-dir $(HOST_BUILD) --output-on-failure -j$(JOBS)

# Browser tests load the page from the real bundle through build/solitaire-serve.
# Files run in parallel, each with its own server and browser.
test-e2e: build
	SOLITAIRE_TEST_JOBS=$(JOBS) npx vitest run -c vitest.e2e.config.ts

# The game in the host's own web engine (WebKitGTK driven through
# WebKitWebDriver) and the lifecycle of build/solitaire, on a virtual X server
# that the suite starts itself. Serial: the lifecycle tests read the machine's
# process table for the engine's processes (none may be left behind), which
# another file's game would add to, and all files share the one display.
test-webkit: build
	npx vitest run -c vitest.webkit.config.ts

# Everything of the host outside the GTK shell, cross-built for 64-bit Windows
# with MinGW-w64 from the same sources and bundle (cmake/toolchains/), and its
# tests and the GUI program run under Wine, headless. Brotli and GoogleTest
# are compiled from Debian's sources (scripts/install-windows-deps.sh).
WINDOWS_BUILD := build/windows
WINDOWS_DEPS := build/windows-deps
windows-check:
	@bash scripts/install-windows-deps.sh --check
windows-configure: windows-check web
	@bash scripts/install-windows-deps.sh $(WINDOWS_DEPS)
	cmake -S host -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/host/cmake/toolchains/x86_64-w64-mingw32.cmake \
	  -DSOLITAIRE_BROTLI_SOURCE_DIR=$(CURDIR)/$(WINDOWS_DEPS)/brotli \
	  -DSOLITAIRE_OUTPUT_DIR=$(CURDIR)/$(WINDOWS_BUILD)/bin

# The windows.chromium tests compare the program's answers with
# build/solitaire-serve's, so the native build comes first.
# Every test runs once, in parallel; tests that share a Wine prefix hold its
# lock. Wine now and then fails to start a process (CreateProcess,
# ERROR_INTERNAL_ERROR, before the program's code runs); the tests start such
# a child again where they start it, say so in their output, and the line
# after the run counts those starts (scripts/wine-restarts.sh).
test-windows: windows-configure build
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)
	WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)/wine-prefix ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j$(JOBS); \
	  status=$$?; bash scripts/wine-restarts.sh $(WINDOWS_BUILD); exit $$status

# The Windows packages of the same build: the portable zip and the per-user
# NSIS installer (host/windows/package), written to build/windows/package/.
# `make test-windows` builds them too, and installs, runs and uninstalls the
# installer under Wine.
package-windows: windows-configure
	cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target windows_packages
	@ls -1 $(WINDOWS_BUILD)/package/*.zip $(WINDOWS_BUILD)/package/*.exe

# The Windows half needs dotnet, which no Debian package provides: checked
# before anything else, so a missing one stops the run at once.
test: windows-check typecheck test-unit test-host test-e2e test-webkit test-windows

# Random play in the shipped web engine through build/solitaire-automation:
# SOAK_GAMES games of up to SOAK_MOVES moves in one window, the cards, the
# page's errors and the web process checked after every game; prints games,
# moves, time and the web process's PSS. SOAK_SEED=N repeats a run.
# `make test` plays a short version of it (tests/webkit/soak.test.ts).
SOAK_GAMES ?= 100
SOAK_MOVES ?= 200
soak: build
	SOLITAIRE_SOAK_GAMES=$(SOAK_GAMES) SOLITAIRE_SOAK_MOVES=$(SOAK_MOVES) $(if $(SOAK_SEED),SOLITAIRE_SOAK_SEED=$(SOAK_SEED)) \
	  npx vitest run -c vitest.webkit.config.ts tests/webkit/soak.test.ts

# Opens the game window; stops with a clear message when there is no display,
# before installing or building anything, and builds only the game.
run:
	@bash scripts/run.sh

# The Debian package of the game (executable, desktop entry, AppStream
# metadata, icons), written to build/package/.
package: build
	cd $(HOST_BUILD) && cpack -G DEB
	@ls -1 build/package/*.deb

# Every benchmark in one table (also written to build/bench.json): bundle
# sizes, the scheme handler (the host's Google Benchmark), engine calls,
# the page in headless Chromium (including the fireworks render), and the
# game's start-up and memory under Xvfb. See "Performance" in README.md.
bench: build
	npx jiti tests/bench/run.ts

# The libFuzzer targets (clang, ASan and UBSan): URLs through the scheme
# handler and the page's messages through the command bridge. Both run at
# once, one per core, each for FUZZ_SECONDS; inputs they find are kept in
# build/fuzz/corpus/<target>.
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S host -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSOLITAIRE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_serve_request fuzz_bridge_message
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
