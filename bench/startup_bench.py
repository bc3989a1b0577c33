#!/usr/bin/python3
"""Start-up and idle cost of build/quellor next to a bare Qt Widgets window.

Not a test: it prints figures and never fails on a slow machine. Both programs run
in turn on the same Xvfb + openbox + trayer desktop, with private buses and a
logind mock (tests/e2e/harness.py), one at a time, alternating, after one
discarded warm-up run each. Per run:

  mapped   exec -> the first WM-managed window whose _NET_WM_PID is the child is
           viewable; _NET_CLIENT_LIST and map state are polled through Xlib every
           millisecond from this process
  RSS      VmRSS from /proc/<pid>/status, 10 s after exec
  idle CPU utime + stime from /proc/<pid>/stat over the next 60 s, untouched

Further starts that only time the mapping (--map-runs) steady that median.

    /usr/bin/python3 bench/startup_bench.py            # 5 runs each, about 12 minutes
    /usr/bin/python3 bench/startup_bench.py --quick    # 2 runs each, short idle: a try-out
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402

BARE_SOURCE = REPO / "bench" / "bare_window"
BARE_BUILD = REPO / "build" / "bench"
TARGET = 1.2  # Quellor may cost at most this many times the bare window
CLK_TCK = os.sysconf("SC_CLK_TCK")


def build_bare() -> Path:
    subprocess.run(["cmake", "-S", BARE_SOURCE, "-B", BARE_BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL, timeout=300)
    subprocess.run(["cmake", "--build", BARE_BUILD, "-j"], check=True, stdout=subprocess.DEVNULL, timeout=600)
    return BARE_BUILD / "bare_window"


def rss_kib(pid: int) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


def cpu_seconds(pid: int) -> float:
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def sleep_until(moment: float):
    time.sleep(max(0.0, moment - time.monotonic()))


def one_run(desk, xlib, binary: Path, rss_after: float | None, idle: float) -> dict:
    """One start; rss_after None: only until the window is mapped."""
    t0 = time.monotonic()
    app = desk.app(binary, name=f"bench-{binary.name}")
    try:
        deadline = t0 + 30
        while not xlib.viewable_client_of(app.pid):
            if not app.alive():
                raise harness.HarnessError(f"{binary} exited early; see {app.process.log_path}")
            if time.monotonic() > deadline:
                raise harness.HarnessError(f"{binary} mapped no window within 30 s")
            time.sleep(0.001)
        mapped = time.monotonic() - t0
        if rss_after is None:
            return {"mapped": mapped}
        sleep_until(t0 + rss_after)
        rss = rss_kib(app.pid)
        cpu0 = cpu_seconds(app.pid)
        sleep_until(t0 + rss_after + idle)
        cpu = cpu_seconds(app.pid) - cpu0
        return {"mapped": mapped, "rss": rss, "cpu": cpu}
    finally:
        app.stop()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quick", action="store_true", help="2 runs each, RSS after 3 s, 10 s idle")
    ap.add_argument("--runs", type=int, help="full runs per program (default 5, --quick 2)")
    ap.add_argument("--map-runs", type=int,
                    help="further starts per program that only time the mapping, for a steadier "
                         "median (default 15, --quick 3)")
    ap.add_argument("--quellor", type=Path, default=REPO / "build" / "quellor")
    args = ap.parse_args()
    runs = args.runs or (2 if args.quick else 5)
    map_runs = args.map_runs if args.map_runs is not None else (3 if args.quick else 15)
    rss_after, idle = (3.0, 10.0) if args.quick else (10.0, 60.0)

    programs = {"bare": build_bare()}
    if args.quellor.exists():
        programs["quellor"] = args.quellor
    else:
        print(f"{args.quellor} is not built: measuring the bare window alone", file=sys.stderr)

    results = {name: [] for name in programs}
    with harness.Desktop(1024, 768, tray="xembed", logind=True, name="bench") as desk, \
            harness.Xlib(desk.display) as xlib:
        for name, binary in programs.items():
            one_run(desk, xlib, binary, 0.5, 0.0)  # warm-up: page cache, font cache
        for i in range(runs):
            for name, binary in programs.items():
                r = one_run(desk, xlib, binary, rss_after, idle)
                results[name].append(r)
                print(f"run {i + 1}/{runs} {name:8} mapped {r['mapped'] * 1000:7.1f} ms  "
                      f"RSS {r['rss'] / 1024:6.1f} MiB  CPU {r['cpu']:.2f} s", file=sys.stderr, flush=True)
        mapped = {name: [r["mapped"] for r in rs] for name, rs in results.items()}
        for _ in range(map_runs):
            for name, binary in programs.items():
                mapped[name].append(one_run(desk, xlib, binary, None, 0.0)["mapped"])

    print(f"\nmedians (1024x768 Xvfb, openbox, trayer): mapped over {runs + map_runs} starts each, "
          f"RSS {rss_after:g} s after exec and idle CPU over the {idle:g} s after that over {runs} runs each")
    print("mapped: exec until a WM-managed window with the child's _NET_WM_PID is viewable, "
          "polled through Xlib every 1 ms; CPU: utime+stime, in clock ticks of "
          f"{1 / CLK_TCK:g} s")
    medians = {name: {"mapped": statistics.median(mapped[name]),
                      "rss": statistics.median(r["rss"] for r in rs),
                      "cpu": statistics.median(r["cpu"] for r in rs)} for name, rs in results.items()}
    rows = [("mapped after exec (ms)", "mapped", 1000.0),
            (f"RSS after {rss_after:g} s (MiB)", "rss", 1 / 1024),
            (f"idle CPU over {idle:g} s (s)", "cpu", 1.0)]
    print(f"{'':30}{'bare':>10}{'quellor':>10}{'ratio':>8}   target")
    for label, key, scale in rows:
        bare = medians["bare"][key]
        line = f"{label:30}{bare * scale:10.3f}"
        if "quellor" in medians:
            q = medians["quellor"][key]
            ratio = q / bare if bare else float("inf") if q else 1.0
            verdict = "met" if ratio <= TARGET else "NOT met"
            line += f"{q * scale:10.3f}{ratio:8.2f}   <= {TARGET:.1f}x  {verdict}"
        print(line)


if __name__ == "__main__":
    main()
