# SPDX-License-Identifier: GPL-3.0-or-later
# make run   - install what is missing, build, start Lampa
# make test  - install what is missing, build, run every test, lint the package, then test-asan and fuzz-ci
# make build - build only
# make bench - build, then measure start-up, memory, CPU and latencies on Xvfb (not part of test)
# make test-asan - every test under AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz  - build the libFuzzer targets with clang; make fuzz-ci runs each for FUZZ_SECONDS
# make install PREFIX=/usr/local [DESTDIR=...] - build, then install the program, its character,
#              menu entry, icons and software-centre data
# make deb   - build the Debian package build/lampa_<version>_<arch>.deb
# make deb-lint - build the package and check it with lintian (part of make test)
# make deb-check - lintian, then install that package on a fresh minimal Debian 12 (debootstrap, chroot; root and
#              network needed), start it from its menu entry under Xvfb, keep a screenshot
# make validate - check the menu entry, software-centre data and file type with the desktop's own tools
# make contact-sheet - render every animation into build/contact-sheet.png, no display needed
# make previews - every animation as an animated GIF in build/previews/, no display needed
# make say TEXT="..." - speak TEXT with the genie's voice into build/say.wav (no sound device needed)

BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Debian 12 packages the build, the tests and the program need.
PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev libgl-dev \
            libxcb1-dev libxcb-shape0-dev libfontconfig-dev libespeak-ng-dev espeak-ng-data qt6-qpa-plugins fonts-dejavu-core \
            xvfb xauth xdotool x11-utils imagemagick xcompmgr sox pulseaudio pulseaudio-utils \
            desktop-file-utils appstream shared-mime-info clang libclang-rt-14-dev python3 \
            dbus-daemon
# Only for make deb: dpkg-shlibdeps works out the package's library dependencies.
DEB_PACKAGES := dpkg-dev file lintian
PREFIX ?= /usr/local

.PHONY: all setup setup-deb install-packages configure build run test test-plain test-asan fuzz fuzz-ci bench say contact-sheet previews install deb deb-lint deb-check validate clean

all: build

setup:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES)"

setup-deb: setup
	@$(MAKE) --no-print-directory install-packages WANTED="$(DEB_PACKAGES)"

install-packages:
	@missing=$$(for p in $(WANTED); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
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

test: test-plain deb-lint test-asan fuzz-ci

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	xvfb-run -a -s '-screen 0 1280x1024x24' python3 bench/run_bench.py $(BUILD)
# -O1 keeps the sanitized suite quick; the suppressions name only Qt's and the system's own leaks.
ASAN_BUILD ?= build-asan
SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLAMPA_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j$(JOBS)

FUZZ_BUILD ?= build-fuzz
FUZZ_TARGETS := characterfile inifile sequenceentry sequencefile
FUZZ_SECONDS ?= 60

fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DLAMPA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j$(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))

# New finds go to a scratch corpus, never into the seeds; a crash leaves its input in $(FUZZ_BUILD).
fuzz-ci: fuzz
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
		log=$(FUZZ_BUILD)/fuzz_$$t.log; \
		echo "fuzz_$$t: $(FUZZ_SECONDS) s over tests/fuzz/corpus/$$t"; \
		$(SAN_ENV) $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
			-max_len=65536 -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/fuzz_$$t- \
			$(FUZZ_BUILD)/corpus/$$t tests/fuzz/corpus/$$t $$(ls -d tests/fuzz/regressions/$$t 2>/dev/null) >$$log 2>&1; \
		rc=$$?; \
		grep -E '^stat::(number_of_executed_units|peak_rss_mb)' $$log; \
		if [ $$rc -ne 0 ]; then tail -n 60 $$log; exit 1; fi; \
	done; \
	echo "fuzz: $(words $(FUZZ_TARGETS)) passed, 0 failed"
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb: setup-deb build
	cd $(BUILD) && cpack -G DEB
	@ls -1 $(BUILD)/lampa_*.deb

# Errors and warnings fail. One that must be let through goes in an override file the package
# installs (share/lintian/overrides/lampa), with the reason beside it; today there is none.
deb-lint: deb
	lintian --fail-on error,warning --info $$(ls -1t $(BUILD)/lampa_*.deb | head -1)

deb-check: deb-lint
	@$(MAKE) --no-print-directory install-packages WANTED="debootstrap"
	$(SUDO) tools/clean-install-check.sh $$(ls -1t $(BUILD)/lampa_*.deb | head -1)

validate: build
	@rm -rf $(BUILD)/validate-root
	cmake --install $(BUILD) --prefix $(BUILD)/validate-root/usr >/dev/null
	desktop-file-validate $(BUILD)/validate-root/usr/share/applications/*.desktop
	appstreamcli validate --no-net $(BUILD)/validate-root/usr/share/metainfo/*.metainfo.xml
	@out=$$(update-mime-database $(BUILD)/validate-root/usr/share/mime 2>&1); \
	if echo "$$out" | grep -qiE 'failed|error|warning'; then echo "$$out"; exit 1; fi; \
	grep -q '^application/x-lampa-sequence$$' $(BUILD)/validate-root/usr/share/mime/types

contact-sheet: configure
	cmake --build $(BUILD) -j$(JOBS) --target contactsheet
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/contactsheet --file data/Genie.acs --out $(BUILD)/contact-sheet.png

previews: configure
	cmake --build $(BUILD) -j$(JOBS) --target previews
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/previews --file data/Genie.acs --out $(BUILD)/previews
	QT_QPA_PLATFORM=offscreen $(BUILD)/tools/previews --file data/Genie.acs --out $(BUILD)/previews \
		--say "Hello! I am Lampa's genie."

TEXT ?= Hallo, and wellcome, to the, How, to use, MS, Agent. By Tovebrand.
say: setup
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j$(JOBS) --target lampa-say
	$(BUILD)/bin/lampa-say "$$LAMPA_SAY_TEXT" $(BUILD)/say.wav
say: export LAMPA_SAY_TEXT = $(TEXT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
