#!/usr/bin/python3
"""How late build/quellor asks logind for the action after its scheduled minute begins.

Not a test: it prints figures and never fails on a slow machine. One Xvfb + openbox
desktop with private buses and the logind mock (tests/e2e/harness/) serves all
runs; each run starts the program afresh with its wall clock a few seconds before
09:05, types 0905 and Enter (the program waits from then on) and notes when the
PowerOff request arrives. The launch moves back by 1/N s from one run to the next
(N runs), so the phases of the program's timers against the minute spread evenly
over a second instead of all runs catching the same one.

The reference: the program's clock is libfaketime's "+offset" mode, fake = real +
offset, with offset picked at launch so that the program starts near 09:04:56 (less the
run's phase shift). The
minute then begins at the real time  epoch(09:05:00) - offset  exactly. (The "@"
start mode counts from libfaketime's set-up inside the new process, which this script
could only bracket between fork and the first window, some tens of ms.) The program
runs with TZ=UTC, so its 09:05 is the UTC one this script computes.

Two arrival times per run, both on the real clock (CLOCK_REALTIME):
  polled   the end of the first GetWireCalls poll of the mock (one every 10 ms) that
           lists a PowerOff; an upper bound, late by at most one poll interval plus a
           round trip
  bus      the time dbus-monitor on the private system bus stamped the PowerOff call
           with as the bus daemon passed it on: within a millisecond of the mock
           receiving it
The target is judged on the polled figure, the larger of the two.

    /usr/bin/python3 bench/firing_delay_bench.py            # 20 runs, about 3 minutes
    /usr/bin/python3 bench/firing_delay_bench.py --quick    # 3 runs
    /usr/bin/python3 bench/firing_delay_bench.py --runs 50
"""

import argparse
import calendar
import statistics
import sys
import time
from datetime import datetime
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402

TARGET = 0.6  # s from the start of the minute to the request, in every run
START = datetime(2026, 12, 18, 9, 4, 56)  # the program's clock at launch
MINUTE = datetime(2026, 12, 18, 9, 5, 0)
POLL = 0.010
WORKING = "Quellor - 工作中"
HOUR_BOX = (28, 51)  # inside the main window


def epoch_utc(moment: datetime) -> float:
    return float(calendar.timegm(moment.timetuple()))


class BusMonitor:
    """dbus-monitor --profile on the private system bus, logging to a file the harness keeps."""

    MATCH = "type='method_call',interface='org.freedesktop.login1.Manager',member='PowerOff'"

    def __init__(self, desk):
        env = harness.base_env(desk.scratch, system_bus=desk.system_address)
        self.process = harness._Process("dbus-monitor", ["dbus-monitor", "--address", desk.system_address,
                                                         "--profile", self.MATCH], env, desk.artifacts)
        self.seen = 0  # PowerOff lines already handed out
        try:
            # attached once the bus has taken its name away again (BecomeMonitor)
            harness.wait_until(lambda: "NameLost" in self.process.log_path.read_text(errors="replace"),
                               harness.DEFAULT_TIMEOUT, "dbus-monitor to attach")
        except BaseException:
            self.stop()
            raise

    def stop(self):
        self.process.stop()

    def stamps(self) -> list[float]:
        out = []
        for line in self.process.log_path.read_text(errors="replace").splitlines():
            fields = line.split("\t")
            if len(fields) >= 8 and fields[0] == "mc" and fields[-1] == "PowerOff":
                out.append(float(fields[1]))
        return out

    def next_stamp(self, timeout: float) -> float | None:
        """The real time of the next PowerOff the monitor logged (None: none within timeout)."""
        try:
            stamps = harness.wait_until(lambda: self.stamps()[self.seen:], timeout, "dbus-monitor's line",
                                        interval=0.02)
        except harness.HarnessError:
            return None
        self.seen += len(stamps)
        return stamps[0]


def one_run(desk, monitor: BusMonitor, quellor: Path, lib: str, index: int, shift: float) -> dict:
    desk.logind.clear_calls()
    offset = epoch_utc(START) - shift - time.time()
    minute_starts = epoch_utc(MINUTE) - offset  # real time
    app = desk.app(quellor, name="bench-firing",
                   env={"TZ": "UTC", "LD_PRELOAD": lib, "FAKETIME": f"{offset:+.6f}", "DONT_FAKE_MONOTONIC": "1"})
    try:
        win = app.toplevel()
        app.activate(win)
        geo = app.geometry(win)
        app.click(geo.x + HOUR_BOX[0], geo.y + HOUR_BOX[1])
        app.type("0905")
        app.key(None, "Return")
        harness.wait_until(lambda: app.title(win) == WORKING, 3, "the working state")
        waiting_from = time.time() - minute_starts  # negative: before the minute
        if waiting_from >= 0:
            raise harness.HarnessError(f"run {index}: the program only waited {waiting_from:.2f} s after the "
                                       "minute began; the machine is too slow for this start time")
        deadline = minute_starts + 10
        polled = None
        while polled is None:
            calls = desk.logind.calls()
            now = time.time()
            if any(c.member == "PowerOff" for c in calls):
                polled = now
            elif now > deadline:
                raise harness.HarnessError(f"run {index}: no PowerOff within 10 s of the minute; "
                                           f"calls {calls}; see {app.process.log_path}")
            else:
                time.sleep(POLL)
        bus = monitor.next_stamp(2.0)
        return {"polled": polled - minute_starts, "bus": None if bus is None else bus - minute_starts,
                "ready": -waiting_from}
    finally:
        app.stop()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=20, help="runs (default 20)")
    ap.add_argument("--quick", action="store_true", help="3 runs: a try-out")
    ap.add_argument("--quellor", type=Path, default=REPO / "build" / "quellor")
    args = ap.parse_args()
    runs = 3 if args.quick else args.runs
    if not args.quellor.exists():
        sys.exit(f"{args.quellor} is not built (cmake --build build)")
    lib = next((p for p in harness.FAKETIME_LIBS if Path(p).exists()), None)
    if lib is None:
        sys.exit("libfaketime is not installed")

    results = []
    with harness.Desktop(1024, 768, tray=None, logind=True, name="bench-firing") as desk:
        monitor = BusMonitor(desk)
        try:
            for i in range(1, runs + 1):
                r = one_run(desk, monitor, args.quellor, lib, i, (i - 1) / runs)
                results.append(r)
                bus = "    n/a" if r["bus"] is None else f"{r['bus'] * 1000:7.1f}"
                print(f"run {i:3}/{runs}  polled {r['polled'] * 1000:7.1f} ms  bus {bus} ms  "
                      f"(launched {(i - 1) / runs:.2f} s early, waiting {r['ready']:.2f} s before the minute)",
                      flush=True)
        finally:
            monitor.stop()

    polled = [r["polled"] for r in results]
    bus = [r["bus"] for r in results if r["bus"] is not None]
    print(f"\ndelay from the start of the scheduled minute to the PowerOff request, {runs} runs "
          f"(1024x768 Xvfb, openbox, logind mock on a private bus; polled every {POLL * 1000:g} ms)")
    print(f"{'':10}{'median':>10}{'max':>10}{'min':>10}")
    print(f"{'polled':10}{statistics.median(polled) * 1000:8.1f}ms{max(polled) * 1000:8.1f}ms"
          f"{min(polled) * 1000:8.1f}ms")
    if bus:
        print(f"{'bus':10}{statistics.median(bus) * 1000:8.1f}ms{max(bus) * 1000:8.1f}ms{min(bus) * 1000:8.1f}ms"
              + ("" if len(bus) == runs else f"   ({len(bus)} of {runs} runs)"))
    verdict = "met" if max(polled) <= TARGET else "NOT met"
    print(f"target: every run <= {TARGET:g} s (polled): {verdict} "
          f"({sum(p <= TARGET for p in polled)} of {runs} runs within it)")


if __name__ == "__main__":
    main()
