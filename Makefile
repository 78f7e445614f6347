# One command per job; each installs what it needs on a fresh Debian machine.
BUILD ?= build
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
# locales: the German locale that the settings' reading is tested in.
BASE_PACKAGES = cmake make g++ libgtest-dev libbenchmark-dev valgrind locales
OCTAVE_PACKAGES = octave liboctave-dev
# Octave draws text with the FreeSans font and prints a PNG through Ghostscript;
# the tests of the pictures need them as the demo does.
DEMO_PACKAGES = gnuplot-nox fonts-freefont-otf ghostscript
FUZZ_PACKAGES = clang libclang-rt-dev
WINDOWS_PACKAGES = g++-mingw-w64-x86-64-posix mingw-w64-tools
WINE_PACKAGES = wine wine64
# The tests read the JCAMP-DX files back with jcampconverter, which npm
# installs from tests/jcamp's lock file.
JCAMP_PACKAGES = nodejs npm
OCTAVE_RUN = octave-cli --norc --quiet --no-history --no-window-system

.PHONY: all deps build test test-sanitize test-fuzz demo bench clean octave windows release

all: build

deps:
	@scripts/need-packages $(BASE_PACKAGES)
	@scripts/need-packages $(OCTAVE_PACKAGES)

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Builds everything and runs every test: the suite (Octave, Wine and the
# release zips included), then the native tests again under ASan and UBSan,
# then a bounded fuzz run of each command.
test: build release
	@scripts/need-packages $(WINE_PACKAGES)
	@scripts/need-packages $(DEMO_PACKAGES)
	@command -v node >/dev/null && command -v npm >/dev/null || scripts/need-packages $(JCAMP_PACKAGES)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize test-fuzz

test-sanitize: deps
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

test-fuzz: deps
	@scripts/need-packages $(FUZZ_PACKAGES)
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# The six commands for Octave, with the board library and help files:
# addpath('dist/octave') is all a user types.
octave: build
	@test -d $(BUILD)/octave || { echo "Octave's mkoctfile was not found" >&2; exit 1; }
	rm -rf dist/octave && mkdir -p dist && cp -r $(BUILD)/octave dist/octave

# The main job, in Octave on the simulated board: a measurement, then a
# calibration (resonance, 90 degree pulse, T1), then two measurements at two
# SF overlaid; a new board's health check, the sample out (health.png); an
# array over the pulse time; and ten repeats on a drifting field, summed.
demo: octave
	@scripts/need-packages $(DEMO_PACKAGES)
	$(OCTAVE_RUN) examples/measurement.m $(BUILD)/demo
	$(OCTAVE_RUN) examples/calibration.m $(BUILD)/demo
	$(OCTAVE_RUN) examples/overlay.m $(BUILD)/demo
	$(OCTAVE_RUN) examples/health.m $(BUILD)/demo
	$(OCTAVE_RUN) examples/array.m $(BUILD)/demo
	$(OCTAVE_RUN) examples/drift.m $(BUILD)/demo
	# The pictures README.md shows, drawn by today's code: seeded, the
	# board's pauses not the host's, and without a time of day, so that
	# each demo draws the same bytes.
	cp $(BUILD)/demo/overlay.png docs/overlay.png
	cp $(BUILD)/demo/array.png docs/array.png
	cp $(BUILD)/demo/drift.png docs/drift.png

# The six .mexw64 modules for MATLAB on Windows, with their help files, in
# dist/win64: only what a MATLAB user copies. The stand-ins to run them
# under Wine (mexrun.exe, libmx.dll, libmex.dll, velkora64.dll) stay in
# $(BUILD)/win64/standins.
$(BUILD)/win64/CMakeCache.txt: | deps
	@scripts/need-packages $(WINDOWS_PACKAGES)
	cmake -S . -B $(BUILD)/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
		-DCMAKE_BUILD_TYPE=Release

windows: deps $(BUILD)/win64/CMakeCache.txt
	@scripts/need-packages $(WINDOWS_PACKAGES)
	cmake --build $(BUILD)/win64 -j $(JOBS)
	rm -rf dist/win64
	cmake --install $(BUILD)/win64 --prefix dist/win64

# dist/win64 as one zip, and the simulated board for Windows as another:
# dist/velkora-commands-<version>-win64.zip, dist/velkora-sim-<version>-win64.zip.
release: windows
	cmake --build $(BUILD)/win64 --target release

# The commands' own costs, then the toolbox's processing in FFTs of 65536
# points (budgets 30 for 10 lines, 300 for 60).
bench: build
	$(BUILD)/bench/command_bench
	$(OCTAVE_RUN) bench/process_vs_fft.m $(BUILD)/octave
	$(OCTAVE_RUN) bench/read_jcamp_vs_fft.m $(BUILD)/octave

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz dist
