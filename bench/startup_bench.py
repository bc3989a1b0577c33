#!/usr/bin/python3
"""Start-up and idle cost of build/quellor next to a bare Qt Widgets window.

Not a test: it prints figures and never fails on a slow machine. Both programs run
in turn on the same Xvfb + openbox + trayer desktop, with private buses and a
logind mock (tests/e2e/harness/), one at a time, alternating, after one
discarded warm-up run each. Per run:

  mapped   exec -> the first WM-managed window whose _NET_WM_PID is the child is
           viewable; _NET_CLIENT_LIST and map state are polled through Xlib every
           millisecond from this process
  painted  exec -> that window is mapped and its first frame is on the server: its
           pixels (XGetImage, polled every millisecond) are no longer all zero, the
           blank a window without a background shows until the program draws
  RSS      VmRSS from /proc/<pid>/status, 10 s after exec
  idle CPU utime + stime from /proc/<pid>/stat over the next 60 s, untouched

Further starts that only time the mapping and the first frame (--map-runs) steady
those medians. Last, one more start of each program talks to the X server through a
counting relay (a unix socket in the abstract namespace standing in for a display):
it counts the requests the program sends while it idles, from 10 s after exec.

    /usr/bin/python3 bench/startup_bench.py            # 5 runs each, about 12 minutes
    /usr/bin/python3 bench/startup_bench.py --quick    # 2 runs each, short idle: a try-out
"""

import argparse
import os
import selectors
import socket
import statistics
import struct
import subprocess
import sys
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import harness  # noqa: E402

BARE_SOURCE = REPO / "bench" / "bare_window"
BARE_BUILD = REPO / "build" / "bench"
# Quellor may cost at most this many times the bare window (None: shown, no target)
TARGETS = {"mapped": None, "painted": 1.1, "rss": 1.15, "cpu": 0.9}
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


def poll(what: str, binary: Path, app, deadline: float, probe):
    while not (found := probe()):
        if not app.alive():
            raise harness.HarnessError(f"{binary} exited early; see {app.process.log_path}")
        if time.monotonic() > deadline:
            raise harness.HarnessError(f"{binary}: {what} not within 30 s")
        time.sleep(0.001)
    return found


def one_run(desk, xlib, binary: Path, rss_after: float | None, idle: float, args=()) -> dict:
    """One start; rss_after None: only until the first frame is on screen."""
    t0 = time.monotonic()
    app = desk.app(binary, name=f"bench-{binary.name}", args=args)
    try:
        win = poll("a mapped window", binary, app, t0 + 30, lambda: xlib.viewable_client_of(app.pid))
        mapped = time.monotonic() - t0
        poll("a painted window", binary, app, t0 + 30, lambda: any(xlib.window_bytes(win)))
        painted = time.monotonic() - t0
        if rss_after is None:
            return {"mapped": mapped, "painted": painted}
        sleep_until(t0 + rss_after)
        rss = rss_kib(app.pid)
        cpu0 = cpu_seconds(app.pid)
        sleep_until(t0 + rss_after + idle)
        cpu = cpu_seconds(app.pid) - cpu0
        return {"mapped": mapped, "painted": painted, "rss": rss, "cpu": cpu}
    finally:
        app.stop()


class RequestCounter:
    """A relay between one display's clients and its server that counts the requests the
    clients send, passing the file descriptors on: after the 12-byte setup block (plus its padded authorisation name and
    data), each request starts with its opcode and its length in 4-byte units at bytes 2-3,
    or 0 there and the length in the next 4 bytes (BIG-REQUESTS)."""

    def __init__(self, display: str):
        self.upstream = "\0/tmp/.X11-unix/X" + display.lstrip(":").split(".")[0]
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for number in range(500, 600):
            try:
                self.listener.bind(f"\0/tmp/.X11-unix/X{number}")
                break
            except OSError:
                continue
        else:
            raise harness.HarnessError("no free display number for the counting relay")
        self.display = f":{number}"
        self.listener.listen(8)
        self.requests = 0
        self.counting = False
        self._lock = threading.Lock()
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def count(self, on: bool):
        with self._lock:
            self.counting = on

    def close(self):
        self._stop = True
        self._thread.join(5)
        self.listener.close()

    def _run(self):
        sel = selectors.DefaultSelector()
        sel.register(self.listener, selectors.EVENT_READ, None)
        while not self._stop:
            for key, _ in sel.select(0.1):
                if key.data is None:
                    client, _ = self.listener.accept()
                    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    server.connect(self.upstream)
                    parser = {"buffer": b"", "setup": True}
                    sel.register(client, selectors.EVENT_READ, (server, parser))
                    sel.register(server, selectors.EVENT_READ, (client, None))
                    continue
                peer, parser = key.data
                # file descriptors ride along (MIT-SHM hands its segments over as fds)
                data, ancillary, _, _ = key.fileobj.recvmsg(65536, socket.CMSG_SPACE(64 * 4))
                if not data:
                    for s in (key.fileobj, peer):
                        sel.unregister(s)
                        s.close()
                    continue
                sent = peer.sendmsg([data], ancillary)
                if sent < len(data):
                    peer.sendall(data[sent:])
                for level, kind, fds in ancillary:
                    if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                        for fd in struct.unpack(f"{len(fds) // 4}i", fds[:len(fds) // 4 * 4]):
                            os.close(fd)
                if parser is not None:
                    self._parse(parser, data)
        for key in list(sel.get_map().values()):
            if key.fileobj is not self.listener:
                key.fileobj.close()

    def _parse(self, parser: dict, data: bytes):
        buf = parser["buffer"] + data
        order = parser.get("order", "<")
        while True:
            if parser["setup"]:
                if len(buf) < 12:
                    break
                order = parser["order"] = "<" if buf[0:1] == b"l" else ">"
                name_len, data_len = struct.unpack(order + "HH", buf[6:10])
                size = 12 + (name_len + 3) // 4 * 4 + (data_len + 3) // 4 * 4
                if len(buf) < size:
                    break
                buf, parser["setup"] = buf[size:], False
                continue
            if len(buf) < 4:
                break
            (length,) = struct.unpack(order + "H", buf[2:4])
            if length == 0:
                if len(buf) < 8:
                    break
                (length,) = struct.unpack(order + "I", buf[4:8])
            if len(buf) < length * 4:
                break
            buf = buf[length * 4:]
            with self._lock:
                if self.counting:
                    self.requests += 1
        parser["buffer"] = buf


def idle_requests(desk, binary: Path, settle: float, span: float) -> float:
    """X requests per second that binary sends while it idles, from settle s after exec."""
    relay = RequestCounter(desk.display)
    try:
        t0 = time.monotonic()
        app = desk.app(binary, name=f"bench-relay-{binary.name}", env={"DISPLAY": relay.display})
        try:
            sleep_until(t0 + settle)
            relay.count(True)
            sleep_until(t0 + settle + span)
            relay.count(False)
            if not app.alive():
                raise harness.HarnessError(f"{binary} exited early; see {app.process.log_path}")
        finally:
            app.stop()
        return relay.requests / span
    finally:
        relay.close()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quick", action="store_true", help="2 runs each, RSS after 3 s, 10 s idle, 5 s of counted requests")
    ap.add_argument("--runs", type=int, help="full runs per program (default 5, --quick 2)")
    ap.add_argument("--map-runs", type=int,
                    help="further starts per program that only time the mapping and the first frame, for steadier "
                         "medians (default 15, --quick 3)")
    ap.add_argument("--quellor", type=Path, default=REPO / "build" / "quellor")
    args = ap.parse_args()
    runs = args.runs or (2 if args.quick else 5)
    map_runs = args.map_runs if args.map_runs is not None else (3 if args.quick else 15)
    rss_after, idle = (3.0, 10.0) if args.quick else (10.0, 60.0)
    xspan = 5.0 if args.quick else 20.0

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
                      f"painted {r['painted'] * 1000:7.1f} ms  RSS {r['rss'] / 1024:6.1f} MiB  "
                      f"CPU {r['cpu']:.2f} s", file=sys.stderr, flush=True)
        starts = {name: [{k: r[k] for k in ("mapped", "painted")} for r in rs] for name, rs in results.items()}
        # The bare window's first frame draws no text (its label is empty until the first
        # tick); the same window with text in its first frame shows what drawing text costs.
        text_starts = [one_run(desk, xlib, programs["bare"], None, 0.0, args=("--text-at-start",))]
        for _ in range(map_runs):
            for name, binary in programs.items():
                starts[name].append(one_run(desk, xlib, binary, None, 0.0))
            text_starts.append(one_run(desk, xlib, programs["bare"], None, 0.0, args=("--text-at-start",)))
        requests = {name: idle_requests(desk, binary, rss_after, xspan) for name, binary in programs.items()}

    print(f"\nmedians (1024x768 Xvfb, openbox, trayer): mapped and painted over {runs + map_runs} starts "
          f"each, RSS {rss_after:g} s after exec and idle CPU over the {idle:g} s after that over {runs} "
          f"runs each; X requests over {xspan:g} s idle from {rss_after:g} s after exec, one start each")
    print("mapped: exec until a WM-managed window with the child's _NET_WM_PID is viewable; painted: "
          "until its pixels are no longer blank; both polled through Xlib every 1 ms; CPU: utime+stime, "
          f"in clock ticks of {1 / CLK_TCK:g} s; X requests: counted by a relay between the program "
          "and the server")
    medians = {name: {"mapped": statistics.median(r["mapped"] for r in starts[name]),
                      "painted": statistics.median(r["painted"] for r in starts[name]),
                      "rss": statistics.median(r["rss"] for r in rs),
                      "cpu": statistics.median(r["cpu"] for r in rs),
                      "xreq": requests[name]} for name, rs in results.items()}
    rows = [("mapped after exec (ms)", "mapped", 1000.0),
            ("painted after exec (ms)", "painted", 1000.0),
            (f"RSS after {rss_after:g} s (MiB)", "rss", 1 / 1024),
            (f"idle CPU over {idle:g} s (s)", "cpu", 1.0),
            ("X requests per s, idle", "xreq", 1.0)]
    print(f"{'':30}{'bare':>10}{'quellor':>10}{'ratio':>8}   target")
    for label, key, scale in rows:
        bare = medians["bare"][key]
        line = f"{label:30}{bare * scale:10.3f}"
        if "quellor" in medians:
            q = medians["quellor"][key]
            ratio = q / bare if bare else float("inf") if q else 1.0
            line += f"{q * scale:10.3f}{ratio:8.2f}"
            target = TARGETS.get(key)
            if target is not None:
                line += f"   <= {target:.2f}x  {'met' if ratio <= target else 'NOT met'}"
        print(line)
    text_painted = statistics.median(r["painted"] for r in text_starts[1:])
    line = f"{'painted, bare with text (ms)':30}{text_painted * 1000:10.3f}"
    if "quellor" in medians:
        line += f"{medians['quellor']['painted'] * 1000:10.3f}{medians['quellor']['painted'] / text_painted:8.2f}   (no target)"
    print(line)


if __name__ == "__main__":
    main()
