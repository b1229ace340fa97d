#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures Lampa against the floor program and its targets; prints one line per figure.

Usage: bench/run_bench.py BUILD_DIR   (on an X server: make bench runs it under Xvfb)

Start-up and memory are ratios to the floor, measured side by side: the two programs alternate,
several runs each, and the medians are compared. CPU comes from /proc/<pid>/stat, memory from
/proc/<pid>/status; latencies come from bench_lampa, which times them inside the program.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

RUNS = int(os.environ.get("BENCH_RUNS", "7"))
X_RUNS = int(os.environ.get("BENCH_X_RUNS", "15"))
MAIN_TITLE = " Att använda  MS Agent och skapa egna sekvenser"
GENIE_TITLE = "Genie"
CLK_TCK = os.sysconf("SC_CLK_TCK")


class Watched:
    """A started program whose stderr lines are kept with the moment they arrived."""

    def __init__(self, argv, env):
        self.lines = []
        self.ended = False
        self.cond = threading.Condition()
        self.start = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True, bufsize=1)
        threading.Thread(target=self._read, args=(self.proc.stderr,), daemon=True).start()
        self.out = []
        threading.Thread(target=self._keep, args=(self.proc.stdout,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append((time.monotonic() - self.start, line.rstrip("\n")))
                self.cond.notify_all()
        with self.cond:
            self.ended = True
            self.cond.notify_all()

    def _keep(self, stream):
        for line in stream:
            self.out.append(line.rstrip("\n"))

    def wait_line(self, text, timeout):
        """Seconds from start to the first stderr line containing text, or None."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for at, line in self.lines:
                    if text in line:
                        return at
                left = deadline - time.monotonic()
                if left <= 0 or self.ended:
                    return None
                self.cond.wait(min(left, 0.2))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def proc_status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def proc_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    fields = text[text.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def lampa_env(config_home):
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = config_home
    env["QT_LOGGING_RULES"] = "lampa.timing.debug=true;lampa.character.queue.debug=true"
    env["QT_MESSAGE_PATTERN"] = "%{time process} %{category}: %{message}"
    return env


def run_floor(build):
    w = Watched([os.path.join(build, "bench", "floor")], dict(os.environ))
    exposed = w.wait_line("floor exposed", 30)
    w.wait_line("VmHWM", 10)
    w.proc.wait(10)
    peak = None
    for _, line in w.lines:
        if "VmHWM" in line:
            peak = int(line.split()[2])
    return exposed, peak


def run_lampa_start(build, config_home):
    w = Watched([os.path.join(build, "bin", "lampa")], lampa_env(config_home))
    try:
        exposed = w.wait_line("MainForm exposed", 30)
        frame = w.wait_line("genie first frame", 30)
        if exposed is None or frame is None:
            return None, None
        # Settled: the greeting and the welcome line have been performed.
        w.wait_line("end Speak", 60)
        time.sleep(1.0)
        peak = proc_status_kb(w.proc.pid, "VmHWM")
        return max(exposed, frame), peak
    finally:
        w.stop()


def run_lampa_idle(build, config_home, seconds):
    w = Watched([os.path.join(build, "bin", "lampa")], lampa_env(config_home))
    try:
        if w.wait_line("end Speak", 60) is None:
            return None
        time.sleep(3.0)  # the balloon goes and the genie comes to rest
        cpu0 = proc_cpu_seconds(w.proc.pid)
        t0 = time.monotonic()
        time.sleep(seconds)
        cpu1 = proc_cpu_seconds(w.proc.pid)
        return 100.0 * (cpu1 - cpu0) / (time.monotonic() - t0)
    finally:
        w.stop()


def figures_of(result):
    """The "figure <name> <value>" lines a bench program printed; its stderr when it failed."""
    figures = {}
    for out in result.stdout.splitlines():
        parts = out.split()
        if len(parts) == 3 and parts[0] == "figure":
            figures[parts[1]] = float(parts[2])
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
    return figures


def run_sequence_file(build):
    result = subprocess.run([os.path.join(build, "bench", "bench_sequencefile")], capture_output=True, text=True,
                            timeout=300)
    return figures_of(result)


def run_session(build, config_home):
    env = lampa_env(config_home)
    env["QT_LOGGING_RULES"] = ""
    result = subprocess.run([os.path.join(build, "bench", "bench_lampa")], env=env, capture_output=True,
                            text=True, timeout=900)
    return figures_of(result)


def start_private_bus():
    """A session bus of the bench's own, so Lampa starts with its service on, as on a desktop."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                              stdout=subprocess.PIPE, text=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = daemon.stdout.readline().strip()
    return daemon


def run_bus(build, config_home):
    """Median and 95th percentile of Speak round trips from another program, in ms."""
    w = Watched([os.path.join(build, "bin", "lampa")], lampa_env(config_home))
    try:
        if w.wait_line("genie first frame", 30) is None:
            return {}
        result = subprocess.run([os.path.join(build, "bench", "bench_bus"), "200"], capture_output=True, text=True,
                                timeout=300)
        return figures_of(result)
    finally:
        w.stop()


def run_x(build, argv, titles, env):
    """Launch -> first Expose of each titled window, in seconds, as the X server reports them."""
    cmd = [os.path.join(build, "bench", "xstartup")]
    for t in titles:
        cmd += ["--title", t]
    result = subprocess.run(cmd + ["--"] + argv, env=env, capture_output=True, text=True, timeout=60)
    seen = {}
    for out in result.stdout.splitlines():
        kind, ms, name = out.split(" ", 2) if out.count(" ") >= 2 else (out, "", "")
        if kind == "expose":
            seen[name] = float(ms) / 1000
    return [seen.get(t) for t in titles]


def x_startup(build, config_home):
    """Medians of X_RUNS alternated runs: the floor's window, Lampa's main window and the genie's."""
    floor, main_window, genie = [], [], []
    env = lampa_env(config_home)
    env["QT_LOGGING_RULES"] = ""
    run_x(build, [os.path.join(build, "bench", "floor")], [MAIN_TITLE], dict(os.environ))  # warm the cache
    for _ in range(X_RUNS):
        (f,) = run_x(build, [os.path.join(build, "bench", "floor")], [MAIN_TITLE], dict(os.environ))
        m, g = run_x(build, [os.path.join(build, "bin", "lampa")], [MAIN_TITLE, GENIE_TITLE], env)
        if f is not None and m is not None and g is not None:
            floor.append(f)
            main_window.append(m)
            genie.append(g)
    return floor, main_window, genie


def line(name, value, unit, target, ok):
    print(f"{name}: {value} {unit} (target {target}) {'ok' if ok else 'MISS'}", flush=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bus = start_private_bus()
    try:
        return measure(build)
    finally:
        bus.terminate()


def measure(build):
    config_home = tempfile.mkdtemp(prefix="lampa-bench-")
    os.makedirs(os.path.join(config_home, "lampa"))
    with open(os.path.join(config_home, "lampa", "settings.ini"), "w") as f:
        f.write("[lampa/Loadintro]\nLoad=False\n")

    floor_start, floor_peak, lampa_start, lampa_peak = [], [], [], []
    run_floor(build)  # a first run warms the file cache for both
    for _ in range(RUNS):
        s, p = run_floor(build)
        if s is not None:
            floor_start.append(s)
            floor_peak.append(p)
        s, p = run_lampa_start(build, config_home)
        if s is not None:
            lampa_start.append(s)
            lampa_peak.append(p)
    if not floor_start or not lampa_start:
        print("start-up: no measurement (a program did not show its window)")
        return 1
    fs, ls = statistics.median(floor_start), statistics.median(lampa_start)
    fp, lp = statistics.median(floor_peak), statistics.median(lampa_peak)
    ratio = ls / fs
    spread = lambda v: f"{min(v) * 1000:.0f}-{max(v) * 1000:.0f}"
    line("start-up", f"{ratio:.2f} x floor ({ls * 1000:.0f} ms vs {fs * 1000:.0f} ms; runs {spread(lampa_start)} vs "
         f"{spread(floor_start)} ms)", "", "<= 1.25 x floor", ratio <= 1.25)
    extra = (lp - fp) / 1024
    line("memory", f"floor + {extra:.1f}", f"MB (peak {lp / 1024:.1f} MB vs {fp / 1024:.1f} MB)",
         "<= floor + 25 MB", extra <= 25)

    xf, xm, xg = x_startup(build, config_home)
    if not xf:
        print("start-up seen from X: no measurement (a window did not show)")
    else:
        fs, ms, gs = statistics.median(xf), statistics.median(xm), statistics.median(xg)
        line("start-up, main window (X)", f"{ms / fs:.2f} x floor ({ms * 1000:.0f} ms vs {fs * 1000:.0f} ms; "
             f"launch to first Expose, median of {len(xf)})", "", "<= 1.25 x floor", ms / fs <= 1.25)
        line("start-up, genie (X)", f"{gs / fs:.2f} x floor ({gs * 1000:.0f} ms vs {fs * 1000:.0f} ms)", "",
             "<= 1.5 x floor", gs / fs <= 1.5)

    idle = run_lampa_idle(build, config_home, 30)
    if idle is None:
        print("idle CPU: no measurement")
    else:
        line("idle CPU", f"{idle:.3f}", "% of one core over 30 s", "<= 0.2 %", idle <= 0.2)

    f = run_session(build, config_home)
    need = ["animating_cpu_percent", "animating_fps", "pause_cpu_above_animating", "preview_latency_ms",
            "speech_start_ms", "queue_handler_ms", "queue_bytes_per_request"]
    missing = [n for n in need if n not in f or (f[n] < 0 and n != "pause_cpu_above_animating")]
    if missing:
        print("session: no measurement for " + ", ".join(missing))
    g = lambda n: f.get(n, float("nan"))
    line("animating CPU", f"{g('animating_cpu_percent'):.2f}", f"% of one core over 20 s, {g('animating_fps'):.1f} frames/s",
         "<= 5 %, >= 30 frames/s", g("animating_cpu_percent") <= 5 and g("animating_fps") >= 30)
    line("pause CPU", f"{g('pause_cpu_above_animating'):+.2f}",
         f"% above animating ({g('pause_cpu_percent'):.2f} % over {g('pause_seconds'):.1f} s)",
         "<= 5 % above animating", g("pause_cpu_above_animating") <= 5)
    line("preview latency", f"{g('preview_latency_ms'):.1f}", "ms (median of 7)", "<= 33 ms",
         0 <= g("preview_latency_ms") <= 33)
    line("speech start", f"{g('speech_start_ms'):.1f}", "ms (median of 7)", "<= 50 ms",
         0 <= g("speech_start_ms") <= 50)
    line("queue a long sequence", f"{g('queue_handler_ms'):.1f}",
         f"ms for 32767 entries (median of 7; {g('queue_handler_cpu_ms'):.1f} ms of processor time)", "<= 50 ms",
         0 <= g("queue_handler_ms") <= 50)
    line("queue memory", f"{g('queue_bytes_per_request'):.0f}", "bytes per queued request (median of 7)",
         "<= 1 KB", g("queue_bytes_per_request") <= 1024)

    files = run_sequence_file(build)
    for name, key in (("open a long sequence", "sequence_open_ms"), ("save a long sequence", "sequence_save_ms")):
        value = files.get(key, -1)
        line(name, f"{value:.1f}", "ms for a file of 32767 entries (median of 7)", "<= 100 ms", 0 <= value <= 100)

    b = run_bus(build, config_home)
    if "bus_request_ms" not in b:
        print("bus request -> queued: no measurement")
    else:
        line("bus request -> queued", f"{b['bus_request_ms']:.2f}",
             f"ms (median of 200 Speak round trips; 95th percentile {b['bus_request_p95_ms']:.2f} ms)", "<= 5 ms",
             b["bus_request_ms"] <= 5)
    return 0


if __name__ == "__main__":
    sys.exit(main())
