# make run   - install what is missing, build, start Lampa
# make test  - install what is missing, build, run every test
# make build - build only
# make bench - build, then measure start-up, memory, CPU and latencies on Xvfb (not part of test)
# make contact-sheet - render every animation into build/contact-sheet.png, no display needed
# make say TEXT="..." - speak TEXT with the genie's voice into build/say.wav (no sound device needed)

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian 12 packages the build, the tests and the program need.
PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev \
            libxcb1-dev libespeak-ng-dev espeak-ng-data qt6-qpa-plugins fonts-dejavu-core \
            xvfb xauth xdotool x11-utils imagemagick xcompmgr sox pulseaudio pulseaudio-utils python3

.PHONY: all setup configure build run test bench say contact-sheet clean

all: build

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		echo "Installing: $$missing"; \
		export DEBIAN_FRONTEND=noninteractive; \
		$(SUDO) apt-get install -y $$missing || { $(SUDO) apt-get update && $(SUDO) apt-get install -y $$missing; }; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: setup $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start Lampa from a desktop session." >&2; \
		exit 1; \
	fi
	$(BUILD)/bin/lampa

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	xvfb-run -a -s '-screen 0 1280x1024x24' python3 bench/run_bench.py $(BUILD)

contact-sheet: configure
	cmake --build $(BUILD) -j$(JOBS) --target contactsheet
	QT_QPA_PLATFORM=offscreen $(BUILD)/scripts/contactsheet --file data/Genie.acs --out $(BUILD)/contact-sheet.png

TEXT ?= Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.
say: setup
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target lampa-say
	$(BUILD)/bin/lampa-say "$$LAMPA_SAY_TEXT" $(BUILD)/say.wav
say: export LAMPA_SAY_TEXT = $(TEXT)

clean:
	rm -rf $(BUILD)
