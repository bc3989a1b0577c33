"""End-to-end harness: a throw-away X desktop, private D-Bus buses and the program under test.

Everything here is a context manager with a deadline on every wait, and every
child process dies with the test runner (PR_SET_PDEATHSIG), so a failing or
killed run never leaves an X server, a bus or the program behind.

No child ever sees the machine's own buses: each gets DBUS_SESSION_BUS_ADDRESS
and DBUS_SYSTEM_BUS_ADDRESS set to a private bus or to NO_BUS, never empty
(an empty address makes Qt fall back to the real system bus).

Typical use:

    with Desktop(1024, 768, tray="xembed", name=self.id()) as desk:
        app = desk.app(QUELLOR_BIN)
        win = app.toplevel()
        print(app.geometry(win))
"""

from __future__ import annotations

import contextlib
import ctypes
import ctypes.util
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from dataclasses import dataclass
from pathlib import Path

E2E_DIR = Path(__file__).resolve().parent
REPO = E2E_DIR.parent.parent

# The project's own logind template.
LOGIND_TEMPLATE = REPO / "tests" / "mocks" / "logind_template.py"
# Fake StatusNotifierWatcher for TrayHost(kind="sni").
SNI_WATCHER_SCRIPT = E2E_DIR / "fake_sni_watcher.py"
SNI_WATCHER_NAME = "org.kde.StatusNotifierWatcher"
# xfce4-panel with its status tray, a host nobody here wrote; its settings come from xfconfd.
XFCE_PANEL = "xfce4-panel"
XFCONFD = "/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"
XFCE_PANEL_CONFIG = E2E_DIR / "xfce4-panel.xml"

NO_BUS = "unix:path=/nonexistent/quellor-test-no-bus"
# Addresses of the machine's own system bus; nothing started here may get them.
_REAL_SYSTEM_BUS = ("/run/dbus/system_bus_socket", "/var/run/dbus/system_bus_socket")

PYTHON = "/usr/bin/python3"
# Absolute paths: /usr/local/bin may hold stand-ins with other behaviour.
IMPORT = "/usr/bin/import"
CONVERT = "/usr/bin/convert"
FAKETIME_LIBS = ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                 "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1")

DEFAULT_TIMEOUT = 10.0  # for one step; waits for the program itself get twice that


class HarnessError(RuntimeError):
    pass


TOOLS = ("Xvfb", "xdpyinfo", "openbox", "trayer", "dbus-daemon", "xdotool", "xprop", "xwininfo",
         IMPORT, CONVERT, PYTHON)


def main():
    """unittest.main for a test file; a file in which nothing ran fails too."""
    result = unittest.main(module="__main__", exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun else 1)


def require_tools():
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        raise HarnessError(f"missing {', '.join(missing)}: scripts/install-deps.sh installs them")


# ---------------------------------------------------------------------------
# small helpers

def artifacts_dir(sub: str | None = None) -> Path:
    base = Path(os.environ.get("QUELLOR_E2E_ARTIFACTS") or REPO / "build" / "e2e-artifacts")
    path = base / _safe_name(sub) if sub else base
    path.mkdir(parents=True, exist_ok=True)
    return path


def _safe_name(text: str) -> str:
    return re.sub(r"[^A-Za-z0-9._-]+", "_", text)[:120]


def binary(env_name: str, default: Path) -> Path:
    """Path of a program to test, from CTest's variable or the usual build place."""
    value = os.environ.get(env_name)
    return Path(value) if value else default


def wait_until(predicate, timeout: float, what: str, interval: float = 0.02):
    """Polls predicate until it returns something truthy; that value is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


_LIBC = ctypes.CDLL(None, use_errno=True)  # loaded here: no dlopen between fork and exec


def _die_with_parent():
    # Runs in the child between fork and exec: SIGKILL it when the runner goes away.
    _LIBC.prctl(1, signal.SIGKILL, 0, 0, 0)  # PR_SET_PDEATHSIG


def _check_bus(address: str, variable: str):
    if not address:
        raise HarnessError(f"{variable} must never be empty (Qt would use the real bus)")
    if any(sock in address for sock in _REAL_SYSTEM_BUS):
        raise HarnessError(f"{variable}={address} is the machine's own system bus")


def base_env(scratch: Path, display: str | None = None,
             session_bus: str = NO_BUS, system_bus: str = NO_BUS) -> dict:
    """A clean environment: nothing of the caller's desktop, buses or config leaks in."""
    _check_bus(session_bus, "DBUS_SESSION_BUS_ADDRESS")
    _check_bus(system_bus, "DBUS_SYSTEM_BUS_ADDRESS")
    runtime = scratch / "runtime"
    runtime.mkdir(mode=0o700, exist_ok=True)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(scratch / "home"),
        "XDG_RUNTIME_DIR": str(runtime),
        "XDG_CONFIG_HOME": str(scratch / "home" / ".config"),
        "XDG_CACHE_HOME": str(scratch / "home" / ".cache"),
        "XDG_DATA_HOME": str(scratch / "home" / ".local" / "share"),
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "DBUS_SESSION_BUS_ADDRESS": session_bus,
        "DBUS_SYSTEM_BUS_ADDRESS": system_bus,
        "NO_AT_BRIDGE": "1",
    }
    (scratch / "home").mkdir(exist_ok=True)
    if display:
        env["DISPLAY"] = display
    return env


class _Process:
    """A child in its own process group, logging to a file, stopped on exit."""

    _logs_this_run: set[Path] = set()

    def __init__(self, name: str, argv: list[str], env: dict, logdir: Path,
                 cwd: str | Path | None = None, pass_fds=()):
        self.name = name
        self.argv = [str(a) for a in argv]
        for var in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"):
            _check_bus(env.get(var, ""), var)
        self.log_path = logdir / f"{_safe_name(name)}.log"
        # a new run starts its logs afresh; later starts within one run append
        self._log = open(self.log_path, "ab" if self.log_path in _Process._logs_this_run else "wb")
        _Process._logs_this_run.add(self.log_path)
        self._log.write(f"{time.strftime('%H:%M:%S')} $ {' '.join(self.argv)}\n".encode())
        self._log.flush()
        try:
            self.proc = subprocess.Popen(
                self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                stdout=self._log, stderr=subprocess.STDOUT, pass_fds=pass_fds,
                start_new_session=True, preexec_fn=_die_with_parent)
        except BaseException:
            self._log.close()
            raise
        self.pid = self.proc.pid

    def alive(self) -> bool:
        return self.proc.poll() is None

    def wait(self, timeout: float) -> int:
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{self.name} (pid {self.pid}) still running after {timeout:g} s") from None

    def stop(self, grace: float = 3.0):
        if self._log.closed:
            return
        if self.proc.poll() is None:
            self._signal(signal.SIGTERM)
            try:
                self.proc.wait(grace)
            except subprocess.TimeoutExpired:
                self._signal(signal.SIGKILL)
                self.proc.wait(grace)
        else:
            # the leader is gone; a helper it left in its group must not survive it
            self._signal(signal.SIGKILL)
        self._log.close()

    def _signal(self, sig):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(self.pid, sig)  # our own group: start_new_session made pid its id


def _read_line(fd: int, timeout: float, what: str) -> str:
    """Reads one line from a pipe with a deadline (Xvfb -displayfd, dbus-daemon --print-address)."""
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise HarnessError(f"pipe closed before {what}")
        data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


# ---------------------------------------------------------------------------
# a few Xlib calls that no command-line tool offers (selection owners) and a
# fast in-process poll for the startup benchmark

class Xlib:
    _lib = None

    class _Attrs(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                    ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    class _Image(ctypes.Structure):  # the head of XImage, up to the fields read here
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    IS_VIEWABLE = 2
    Z_PIXMAP = 2

    def __init__(self, display: str):
        lib = Xlib._load()
        self._x = lib
        self._dpy = lib.XOpenDisplay(display.encode())
        if not self._dpy:
            raise HarnessError(f"cannot open display {display}")
        self._root = lib.XDefaultRootWindow(self._dpy)
        self._atoms: dict[str, int] = {}

    @classmethod
    def _load(cls):
        if cls._lib is None:
            lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            lib.XDefaultRootWindow.restype = ctypes.c_ulong
            lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            lib.XInternAtom.restype = ctypes.c_ulong
            lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            lib.XGetSelectionOwner.restype = ctypes.c_ulong
            lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XGetWindowProperty.argtypes = [
                ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
            lib.XFree.argtypes = [ctypes.c_void_p]
            lib.XCreateSimpleWindow.restype = ctypes.c_ulong
            lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                ctypes.c_ulong]
            lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XFlush.argtypes = [ctypes.c_void_p]
            lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                 ctypes.POINTER(Xlib._Attrs)]
            lib.XGetImage.restype = ctypes.POINTER(Xlib._Image)
            lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            # a window vanishing between two calls must not abort the runner
            handler_t = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
            cls._handler = handler_t(lambda dpy, ev: 0)
            lib.XSetErrorHandler.argtypes = [handler_t]
            lib.XSetErrorHandler(cls._handler)
            cls._lib = lib
        return cls._lib

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = self._x.XInternAtom(self._dpy, name.encode(), False)
        return self._atoms[name]

    def selection_owner(self, selection: str) -> int:
        return self._x.XGetSelectionOwner(self._dpy, self.atom(selection))

    def cardinals(self, window: int, prop: str) -> list[int]:
        """A 32-bit-format property (CARDINAL, WINDOW, ATOM) as a list of ints."""
        actual_type, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x.XGetWindowProperty(
            self._dpy, window, self.atom(prop), 0, 4096, False, 0, ctypes.byref(actual_type),
            ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return []
        try:
            if fmt.value != 32:
                return []
            return list((ctypes.c_ulong * count.value).from_address(data.value))
        finally:
            self._x.XFree(data)

    def map_state(self, window: int) -> int:
        attrs = Xlib._Attrs()
        if not self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)):
            return -1
        return attrs.map_state

    def window_bytes(self, window: int) -> bytes:
        """The window's own pixels as the server holds them (ZPixmap rows); b"" when it
        cannot be read, e.g. while it is not viewable."""
        attrs = Xlib._Attrs()
        if not self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)) \
                or attrs.map_state != self.IS_VIEWABLE:
            return b""
        image = self._x.XGetImage(self._dpy, window, 0, 0, attrs.width, attrs.height, 0xffffffff,
                                  self.Z_PIXMAP)
        if not image:
            return b""
        try:
            head = image.contents
            return ctypes.string_at(head.data, head.bytes_per_line * head.height)
        finally:
            # XDestroyImage is a macro; for an image from XGetImage it frees the data and the struct
            self._x.XFree(image.contents.data)
            self._x.XFree(image)

    def wait_managing(self, timeout: float):
        """Waits until the WM manages a freshly mapped probe window. openbox owns WM_S0
        and announces itself some 50 ms before it redirects map requests; a window mapped
        in between is never managed, so a lost probe is replaced by a new one."""
        deadline = time.monotonic() + timeout
        while True:
            probe = self._x.XCreateSimpleWindow(self._dpy, self._root, 0, 0, 8, 8, 0, 0, 0)
            self._x.XMapWindow(self._dpy, probe)
            self._x.XFlush(self._dpy)
            try:
                wait_until(lambda: probe in self.cardinals(self._root, "_NET_CLIENT_LIST"),
                           min(0.5, max(0.0, deadline - time.monotonic())), "a probe window")
                return
            except HarnessError:
                if time.monotonic() >= deadline:
                    raise HarnessError(f"timed out after {timeout:g} s waiting for the window manager "
                                       "to manage a new window") from None
            finally:
                self._x.XDestroyWindow(self._dpy, probe)
                self._x.XFlush(self._dpy)

    def viewable_client_of(self, pid: int) -> int:
        """A window the WM manages for pid that is viewable, or 0."""
        for win in self.cardinals(self._root, "_NET_CLIENT_LIST"):
            if self.cardinals(win, "_NET_WM_PID")[:1] == [pid] and self.map_state(win) == self.IS_VIEWABLE:
                return win
        return 0


# ---------------------------------------------------------------------------
# X tools run against one display

class XTools:
    """xdotool, xprop, xwininfo and ImageMagick against one display, each call with a deadline."""

    def __init__(self, display: str, env: dict, artifacts: Path):
        self.display = display
        self.env = dict(env, DISPLAY=display)
        self.artifacts = artifacts

    def run(self, argv: list[str], timeout: float = DEFAULT_TIMEOUT, check: bool = True,
            binary_output: bool = False):
        try:
            res = subprocess.run([str(a) for a in argv], env=self.env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=timeout, text=not binary_output,
                                 preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{argv[0]} took longer than {timeout:g} s: {argv}") from None
        if check and res.returncode != 0:
            err = res.stderr if isinstance(res.stderr, str) else res.stderr.decode(errors="replace")
            raise HarnessError(f"{argv} failed ({res.returncode}): {err.strip()}")
        return res

    # -- finding windows
    def search(self, *, pid: int | None = None, name: str | None = None, visible: bool = True,
               sync: bool = False, timeout: float = DEFAULT_TIMEOUT) -> list[int]:
        """xdotool search; name is a regular expression on the window title."""
        argv = ["xdotool", "search"]
        if sync:
            argv.append("--sync")
        if visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--pid", str(pid)]
        if name is not None:
            argv += ["--name", name]
        elif pid is None:
            argv += ["--name", ""]
        res = self.run(argv, timeout=timeout, check=False)
        return [int(line) for line in res.stdout.split()]

    def client_list(self) -> list[int]:
        """_NET_CLIENT_LIST of the window manager: the windows it manages, oldest first."""
        out = self.xprop_root("_NET_CLIENT_LIST")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("#", 1)[-1])] if "#" in out else []

    # -- properties
    def xprop(self, win: int, *props: str) -> str:
        return self.run(["xprop", "-id", str(win), *props], check=False).stdout

    def xprop_root(self, *props: str) -> str:
        return self.run(["xprop", "-root", *props], check=False).stdout

    def title(self, win: int) -> str | None:
        out = self.xprop(win, "-notype", "_NET_WM_NAME")
        m = re.search(r'= "(.*)"\s*$', out, re.S)
        return _unescape(m.group(1)) if m else None

    def net_wm_state(self, win: int) -> set[str]:
        out = self.xprop(win, "-notype", "_NET_WM_STATE")
        return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))

    def transient_for(self, win: int) -> int | None:
        m = re.search(r"window id # (0x[0-9a-fA-F]+)", self.xprop(win, "WM_TRANSIENT_FOR"))
        return int(m.group(1), 16) if m else None

    def wm_state(self, win: int) -> str | None:
        """ICCCM WM_STATE as xprop spells it: 'Normal', 'Iconic', 'Withdrawn' (None: not set)."""
        m = re.search(r"window state: (\w+)", self.xprop(win, "WM_STATE"))
        return m.group(1) if m else None

    def frame_extents(self, win: int) -> tuple[int, ...] | None:
        """_NET_FRAME_EXTENTS (left, right, top, bottom) the WM put around win."""
        m = re.search(r"= ([\d, ]+)$", self.xprop(win, "_NET_FRAME_EXTENTS").strip())
        return tuple(int(v) for v in m.group(1).split(",")) if m else None

    def has_taskbar_entry(self, win: int) -> bool:
        """What a taskbar shows: managed, not _NET_WM_STATE_SKIP_TASKBAR, not transient-for."""
        return (win in self.client_list()
                and "_NET_WM_STATE_SKIP_TASKBAR" not in self.net_wm_state(win)
                and self.transient_for(win) is None)

    def geometry(self, win: int) -> "Geometry":
        out = self.run(["xwininfo", "-id", str(win)]).stdout
        def field(label):
            m = re.search(rf"^\s*{label}:\s*(\S+)", out, re.M)
            if not m:
                raise HarnessError(f"xwininfo gave no '{label}' for {win:#x}:\n{out}")
            return m.group(1)
        return Geometry(int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                        int(field("Width")), int(field("Height")), field("Map State"))

    def parent_chain(self, win: int) -> list[int]:
        """win's ancestors, nearest first, up to (not including) the root."""
        chain = []
        for _ in range(32):
            out = self.run(["xwininfo", "-children", "-id", str(win)], check=False).stdout
            m = re.search(r"Parent window id: (0x[0-9a-fA-F]+)( \(the root window\))?", out)
            if not m or m.group(2):
                break
            win = int(m.group(1), 16)
            chain.append(win)
        return chain

    def frame_of(self, win: int) -> int:
        """The WM's frame around win (its ancestor just below the root), or win itself."""
        chain = self.parent_chain(win)
        return chain[-1] if chain else win

    # -- input (XTEST, as a person's keyboard and mouse)
    def activate(self, win: int, timeout: float = DEFAULT_TIMEOUT):
        self.run(["xdotool", "windowactivate", "--sync", str(win)], timeout=timeout)
        wait_until(lambda: self.active_window() == win, timeout, f"window {win:#x} to be active")

    def active_window(self) -> int | None:
        m = re.search(r"window id # (0x[0-9a-fA-F]+)", self.xprop_root("_NET_ACTIVE_WINDOW"))
        return int(m.group(1), 16) if m else None

    def key(self, win: int | None, *keys: str):
        """Activates win (when given) and presses keys through XTEST to the focused window."""
        if win is not None:
            self.activate(win)
        self.run(["xdotool", "key", "--delay", "40", *keys])

    def type(self, text: str):
        self.run(["xdotool", "type", "--delay", "40", "--", text])

    def click(self, x: int, y: int, button: int = 1):
        # no --sync: it waits for a pointer motion that never comes when the pointer is already there
        self.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    # -- pictures
    def screenshot(self, name: str, region: tuple[int, int, int, int] | None = None) -> Path:
        """Saves the screen, or region (x, y, w, h) of it, into the artifacts folder."""
        path = self.artifacts / name
        argv = [IMPORT, "-window", "root"]
        if region:
            x, y, w, h = region
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(argv + [str(path)], timeout=20)
        return path

    def enlarge(self, path: Path, factor: int = 4) -> Path:
        """A copy scaled by factor without smoothing, for looking at pixels."""
        out = path.with_name(f"{path.stem}-x{factor}{path.suffix}")
        self.run([CONVERT, str(path), "-filter", "point", "-resize", f"{factor * 100}%", str(out)], timeout=20)
        return out

    def pixels(self, region: tuple[int, int, int, int]) -> bytes:
        """Raw 8-bit RGB of region (x, y, w, h) of the screen."""
        x, y, w, h = region
        res = self.run([IMPORT, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                        "-depth", "8", "rgb:-"], timeout=20, binary_output=True)
        if len(res.stdout) != w * h * 3:
            raise HarnessError(f"import gave {len(res.stdout)} bytes for a {w}x{h} crop")
        return res.stdout

    def non_white_pixels(self, region: tuple[int, int, int, int], threshold: int = 230) -> int:
        """Pixels of region with any channel below threshold: ink on a white background."""
        data = self.pixels(region)
        return sum(1 for i in range(0, len(data), 3) if min(data[i:i + 3]) < threshold)


def _unescape(text: str) -> str:
    # xprop escapes quotes and backslashes in strings
    return re.sub(r"\\(.)", r"\1", text)


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int
    map_state: str  # xwininfo's: IsViewable, IsUnMapped, IsUnviewable


# ---------------------------------------------------------------------------
# the desktop's parts

class _Service:
    """Base for the parts: a scratch folder and a log folder, started in __enter__."""

    def __init__(self, scratch: Path | None, logdir: Path | None):
        self._own_scratch = scratch is None
        self.scratch = Path(tempfile.mkdtemp(prefix="quellor-e2e-")) if scratch is None else scratch
        self.logdir = logdir or artifacts_dir("logs")
        self.process: _Process | None = None

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.process:
            self.process.stop()
            self.process = None
        if self._own_scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def _start_and_read(self, name: str, argv_for_fd, what: str) -> str:
        """Starts the process with a pipe, whose fd argv_for_fd(fd) passes on, and returns
        the first line the process writes there (a display number, a bus address)."""
        read_fd, write_fd = os.pipe()
        try:
            self.process = _Process(name, argv_for_fd(write_fd), base_env(self.scratch), self.logdir,
                                    pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = -1
            return _read_line(read_fd, self.timeout, what)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    def _started(self, what: str):
        if self.process and not self.process.alive():
            raise HarnessError(f"{what} exited early ({self.process.proc.returncode}); see {self.process.log_path}")


class XServer(_Service):
    """Xvfb on a display number it picks itself (-displayfd)."""

    def __init__(self, width: int = 1024, height: int = 768, depth: int = 24,
                 scratch: Path | None = None, logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(scratch, logdir)
        self.width, self.height, self.depth, self.timeout = width, height, depth, timeout
        self.display: str | None = None

    def __enter__(self):
        self.display = ":" + self._start_and_read(
            f"Xvfb-{self.width}x{self.height}",
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0",
                        f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp", "-noreset"],
            "Xvfb to report its display")
        env = base_env(self.scratch, self.display)
        try:
            wait_until(lambda: self._started("Xvfb") or subprocess.run(
                ["xdpyinfo"], env=env, capture_output=True, timeout=5).returncode == 0,
                self.timeout, f"Xvfb on {self.display} to answer")
        except BaseException:
            self.stop()
            raise
        return self


class WindowManager(_Service):
    """openbox with the e2e rc; ready once it owns the WM_S0 selection."""

    RC = E2E_DIR / "openbox-rc.xml"

    def __init__(self, display: str, env: dict | None = None, scratch: Path | None = None,
                 logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(scratch, logdir)
        self.display, self.timeout = display, timeout
        self.env = dict(env or base_env(self.scratch), DISPLAY=display)

    def __enter__(self):
        try:
            self.process = _Process("openbox", ["openbox", "--sm-disable", "--config-file", self.RC],
                                    self.env, self.logdir)
            with Xlib(self.display) as x:
                wait_until(lambda: self._started("openbox") or (
                    x.selection_owner("WM_S0") and x.cardinals(x._root, "_NET_SUPPORTING_WM_CHECK")),
                    self.timeout, "openbox to own WM_S0")
                x.wait_managing(self.timeout)
        except BaseException:
            self.stop()
            raise
        return self


class TrayHost(_Service):
    """A notification area. "xembed": trayer, ready once it owns _NET_SYSTEM_TRAY_S0.
    "sni": the fake StatusNotifierWatcher at SNI_WATCHER_SCRIPT on session_bus. "xfce": xfce4-panel's status tray along the top
    edge (both kinds at once), with xfconfd on session_bus; ready once it owns the
    watcher's name and the XEmbed selection."""

    TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
              "--height", "24", "--SetDockType", "true", "--transparent", "false", "--tint", "0xcccccc"]

    def __init__(self, display: str, kind: str = "xembed", env: dict | None = None,
                 session_bus: "PrivateBus | None" = None, scratch: Path | None = None,
                 logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(scratch, logdir)
        if kind not in ("xembed", "sni", "xfce"):
            raise ValueError(f"unknown tray kind {kind!r}")
        self.display, self.kind, self.timeout = display, kind, timeout
        self.session_bus = session_bus
        self.env = dict(env or base_env(self.scratch), DISPLAY=display)
        self.owner: int = 0  # X window of the xembed tray
        self.settings: _Process | None = None  # xfconfd, for "xfce"

    def __enter__(self):
        try:
            if self.kind == "xembed":
                self._start_xembed()
            elif self.kind == "sni":
                self._start_sni()
            else:
                self._start_xfce()
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        super().stop()
        if self.settings:
            self.settings.stop()
            self.settings = None

    def _start_xembed(self):
        self.process = _Process("trayer", self.TRAYER, self.env, self.logdir)
        with Xlib(self.display) as x:
            self.owner = wait_until(lambda: self._started("trayer") or x.selection_owner("_NET_SYSTEM_TRAY_S0"),
                                    self.timeout, "trayer to own _NET_SYSTEM_TRAY_S0")

    def _start_sni(self):
        if self.session_bus is None:
            raise HarnessError("an sni tray host needs a private session bus")
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=self.session_bus.address)
        self.process = _Process("sni-watcher", [PYTHON, SNI_WATCHER_SCRIPT], env, self.logdir)
        wait_until(lambda: self._started("sni watcher") or self.session_bus.name_has_owner(SNI_WATCHER_NAME),
                   self.timeout, f"{SNI_WATCHER_NAME} on the private session bus", interval=0.05)


    def _start_xfce(self):
        if not (shutil.which(XFCE_PANEL) and Path(XFCONFD).exists()):
            raise HarnessError("xfce4-panel is not installed: scripts/install-deps.sh installs it")
        if self.session_bus is None:
            raise HarnessError("an xfce tray host needs a private session bus")
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=self.session_bus.address)
        channels = Path(env["XDG_CONFIG_HOME"]) / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        channels.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(XFCE_PANEL_CONFIG, channels / "xfce4-panel.xml")
        self.settings = _Process("xfconfd", [XFCONFD], env, self.logdir)
        wait_until(lambda: self.session_bus.name_has_owner("org.xfce.Xfconf"), self.timeout,
                   "xfconfd on the private session bus", interval=0.05)
        self.process = _Process("xfce4-panel", [XFCE_PANEL, "--disable-wm-check", "--sm-client-disable"],
                                env, self.logdir)
        with Xlib(self.display) as x:
            wait_until(lambda: self._started("xfce4-panel") or (self.session_bus.name_has_owner(SNI_WATCHER_NAME)
                                                                and x.selection_owner("_NET_SYSTEM_TRAY_S0")),
                       self.timeout, "xfce4-panel's status tray", interval=0.05)
            self.owner = x.selection_owner("_NET_SYSTEM_TRAY_S0")


class PrivateBus(_Service):
    """A dbus-daemon of our own. kind "session" or "system" only names it: the program gets
    its address as DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS."""

    CONFIG = E2E_DIR / "private-bus.conf"

    def __init__(self, kind: str = "session", scratch: Path | None = None, logdir: Path | None = None,
                 timeout: float = DEFAULT_TIMEOUT):
        super().__init__(scratch, logdir)
        if kind not in ("session", "system", "a11y"):
            raise ValueError(f"unknown bus kind {kind!r}")
        self.kind, self.timeout = kind, timeout
        self.address: str | None = None
        self._conn = None

    def __enter__(self):
        socket = self.scratch / f"{self.kind}-bus"
        self.address = self._start_and_read(
            f"dbus-{self.kind}",
            lambda fd: ["dbus-daemon", "--nofork", f"--config-file={self.CONFIG}",
                        f"--address=unix:path={socket}", f"--print-address={fd}"],
            f"the private {self.kind} bus address")
        return self

    def stop(self):
        if self._conn is not None:
            with contextlib.suppress(Exception):
                self._conn.close()
            self._conn = None
        super().stop()

    def connection(self):
        """A python-dbus connection to this bus (opened once)."""
        if self._conn is None:
            import dbus  # python3-dbus; only the D-Bus parts of the harness need it
            self._conn = dbus.bus.BusConnection(self.address)
        return self._conn

    def name_has_owner(self, name: str) -> bool:
        return bool(self.connection().name_has_owner(name))

    def pid_of_owner(self, name: str) -> int:
        return int(self.connection().get_unix_process_id(name))


class LogindMock(_Service):
    """org.freedesktop.login1 from python-dbusmock on a private bus standing for the system bus."""

    BUS_NAME = "org.freedesktop.login1"
    PATH = "/org/freedesktop/login1"
    MOCK_IFACE = "org.freedesktop.DBus.Mock"

    def __init__(self, bus: PrivateBus, parameters: dict | None = None, template: Path | None = None,
                 logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(bus.scratch, logdir)
        self._own_scratch = False
        self.bus, self.parameters, self.timeout = bus, parameters or {}, timeout
        self.template = str(template or LOGIND_TEMPLATE)

    def __enter__(self):
        argv = [PYTHON, "-m", "dbusmock", "--system", "--template", self.template]
        if self.parameters:
            argv += ["--parameters", json.dumps(self.parameters)]
        env = base_env(self.scratch, system_bus=self.bus.address)
        try:
            self.process = _Process("logind-mock", argv, env, self.logdir)
            wait_until(lambda: self._started("logind mock") or self.bus.name_has_owner(self.BUS_NAME),
                       self.timeout, f"{self.BUS_NAME} on the private bus", interval=0.05)
        except BaseException:
            self.stop()
            raise
        return self

    @property
    def own_template(self) -> bool:
        return self.template != "logind"

    def mock(self):
        """The mock's main object, for the template's own Mock methods (SetRefusing ...)."""
        return self.bus.connection().get_object(self.BUS_NAME, self.PATH, introspect=False)

    def calls(self) -> list["LogindCall"]:
        """logind calls received so far, oldest first. The project's template records what
        came over the wire (GetWireCalls); dbusmock's stock one only name and arguments."""
        if self.own_template:
            raw = self.mock().GetWireCalls(dbus_interface=self.MOCK_IFACE, timeout=self.timeout)
            return [LogindCall(str(c[2]), str(c[3]), [str(a) for a in c[4:]], str(c[0]), str(c[1]))
                    for c in raw]
        raw = self.mock().GetCalls(dbus_interface=self.MOCK_IFACE, timeout=self.timeout)
        return [LogindCall(str(name), None, [_text(a) for a in args], self.PATH, None) for _, name, args in raw]

    def clear_calls(self):
        method = "ClearWireCalls" if self.own_template else "ClearCalls"
        self.mock().get_dbus_method(method, self.MOCK_IFACE)(timeout=self.timeout)


@dataclass(frozen=True)
class LogindCall:
    member: str                # "PowerOff"
    signature: str | None      # "b" as sent (None: the stock template does not tell)
    args: list                 # as text: booleans "true"/"false", numbers in decimal
    path: str
    interface: str | None


def _text(value) -> str:
    """A python-dbus value as the project's logind template writes it."""
    import dbus
    if isinstance(value, dbus.Boolean):
        return "true" if value else "false"
    return str(value)


class Accessibility(_Service):
    """Lets tests read the texts a Qt program shows: a fake org.a11y.Bus (dbusmock) on the
    private session bus says accessibility is on and hands out a private a11y bus, where
    Qt's AT-SPI bridge then exports the program's widget tree."""

    ROOT = "/org/a11y/atspi/accessible/root"
    ACCESSIBLE = "org.a11y.atspi.Accessible"

    def __init__(self, session_bus: PrivateBus, logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(session_bus.scratch, logdir)
        self._own_scratch = False
        self.session_bus, self.timeout = session_bus, timeout
        self.bus: PrivateBus | None = None

    def __enter__(self):
        try:
            self.bus = PrivateBus("a11y", self.scratch, self.logdir, self.timeout).__enter__()
            env = base_env(self.scratch, session_bus=self.session_bus.address)
            self.process = _Process("a11y-bus-mock", [PYTHON, "-m", "dbusmock", "--session",
                                                      "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus"],
                                    env, self.logdir)
            wait_until(lambda: self._started("a11y bus mock") or self.session_bus.name_has_owner("org.a11y.Bus"),
                       self.timeout, "org.a11y.Bus on the private session bus", interval=0.05)
            mock = self.session_bus.connection().get_object("org.a11y.Bus", "/org/a11y/bus", introspect=False)
            add = dict(dbus_interface=LogindMock.MOCK_IFACE, timeout=self.timeout)
            mock.AddMethod("org.a11y.Bus", "GetAddress", "", "s", f"ret = {json.dumps(self.bus.address)}", **add)
            mock.AddProperty("org.a11y.Status", "IsEnabled", True, **add)
            mock.AddProperty("org.a11y.Status", "ScreenReaderEnabled", True, **add)
        except BaseException:
            self.stop()
            raise
        return self

    def stop(self):
        super().stop()
        if self.bus:
            self.bus.stop()
            self.bus = None

    def tree(self, pid: int) -> list[tuple[str, str]]:
        """(role, name) of every accessible object of the program with that pid, depth first;
        [] while it has not joined the a11y bus."""
        conn = self.bus.connection()
        bus = conn.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus", introspect=False)
        peers = [n for n in conn.list_names() if n.startswith(":") and n != conn.get_unique_name()]
        owner = next((n for n in peers if int(bus.GetConnectionUnixProcessID(
            n, dbus_interface="org.freedesktop.DBus", timeout=self.timeout)) == pid), None)
        if owner is None:
            return []
        out, todo = [], [self.ROOT]
        while todo and len(out) < 2000:
            obj = conn.get_object(owner, todo.pop(), introspect=False)
            call = dict(dbus_interface=self.ACCESSIBLE, timeout=self.timeout)
            name = obj.Get(self.ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties",
                           timeout=self.timeout)
            out.append((str(obj.GetRoleName(**call)), str(name)))
            todo.extend(str(path) for _, path in reversed(obj.GetChildren(**call)))
        return out

    def wait_for_text(self, pid: int, predicate, what: str, timeout: float = DEFAULT_TIMEOUT):
        """Waits until predicate(tree) holds and returns the tree."""
        last = []
        def check():
            last[:] = self.tree(pid)
            return last if predicate(last) else None
        try:
            return wait_until(check, timeout, what, interval=0.1)
        except HarnessError as err:
            raise HarnessError(f"{err}; the program's accessible tree was {last}") from None


class App(XTools):
    """The program under test on a display, with both buses private (or NO_BUS).

    faketime: "2026-12-18 09:04:50" starts the program's wall clock there (libfaketime
    preloaded into the program itself, so its pid stays the one we started; the
    monotonic clock is left alone so Qt's timers keep their pace)."""

    def __init__(self, binary: Path | str, display: str, *, args=(), env: dict | None = None,
                 cwd: Path | str | None = None, session_bus: str = NO_BUS, system_bus: str = NO_BUS,
                 faketime: str | None = None, scratch: Path | None = None, logdir: Path | None = None,
                 artifacts: Path | None = None, name: str | None = None):
        self._own_scratch = scratch is None
        self.scratch = Path(tempfile.mkdtemp(prefix="quellor-e2e-app-")) if scratch is None else scratch
        artifacts = artifacts or artifacts_dir()
        self.logdir = logdir or artifacts
        self.binary = Path(binary)
        tools_env = base_env(self.scratch, display, session_bus, system_bus)
        # the program's own environment; the X tools run without the extras and the fake clock
        self.app_env = dict(tools_env, QT_QPA_PLATFORM="xcb", **(env or {}))
        if faketime:
            lib = next((p for p in FAKETIME_LIBS if Path(p).exists()), None)
            if lib is None:
                raise HarnessError("libfaketime is not installed: scripts/install-deps.sh installs it")
            self.app_env.update(LD_PRELOAD=lib, FAKETIME=f"@{faketime}", DONT_FAKE_MONOTONIC="1")
        super().__init__(display, tools_env, artifacts)
        self.args, self.cwd = [str(a) for a in args], cwd
        self.name = name or self.binary.name
        self.process: _Process | None = None

    def __enter__(self):
        if not self.binary.exists():
            raise HarnessError(f"{self.binary} does not exist")
        self.process = _Process(self.name, [self.binary, *self.args], self.app_env, self.logdir, cwd=self.cwd)
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        if self.process:
            self.process.stop()
        if self._own_scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)

    @property
    def pid(self) -> int:
        return self.process.pid

    def alive(self) -> bool:
        return self.process.alive()

    def toplevels(self) -> list[int]:
        """The program's windows that the WM manages and that are viewable (not its tray icon)."""
        managed = set(self.client_list())
        return [w for w in self.search(pid=self.pid) if w in managed]

    def toplevel(self, timeout: float = 2 * DEFAULT_TIMEOUT) -> int:
        """Waits for the program's first mapped top-level window and returns it."""
        def found():
            if not self.alive():
                raise HarnessError(f"{self.name} exited ({self.process.proc.returncode}) before mapping a "
                                   f"window; see {self.process.log_path}")
            wins = self.toplevels()
            return wins[0] if wins else None
        try:
            return wait_until(found, timeout, f"a top-level window of {self.name}", interval=0.05)
        except HarnessError as err:
            raise HarnessError(f"{err}; {self.describe()}") from None

    def describe(self) -> str:
        """What the display holds of the program, for messages on a failed wait."""
        with Xlib(self.display) as x:
            wm = x.selection_owner("WM_S0")
        def state(win):
            try:
                return self.geometry(win).map_state
            except HarnessError:
                return "gone"
        wins = ", ".join(f"{w:#x} {state(w)}" for w in self.search(pid=self.pid, visible=False))
        return (f"its windows: [{wins}]; WM-managed: {[hex(w) for w in self.client_list()]}; "
                f"WM_S0 owner {wm:#x}")

    def window_named(self, title_regex: str, timeout: float = 2 * DEFAULT_TIMEOUT) -> int:
        """Waits for a visible window of the program whose title matches title_regex."""
        def found():
            if not self.alive():
                raise HarnessError(f"{self.name} exited ({self.process.proc.returncode}) before showing "
                                   f"{title_regex!r}; see {self.process.log_path}")
            mine = set(self.search(pid=self.pid))
            return next((w for w in self.search(name=title_regex) if w in mine), None)
        try:
            return wait_until(found, timeout, f"a window titled {title_regex!r}", interval=0.05)
        except HarnessError as err:
            raise HarnessError(f"{err}; {self.describe()}") from None

    def tray_icons(self, tray: TrayHost) -> list[int]:
        """The program's viewable windows embedded in the xembed tray."""
        managed = set(self.client_list())
        hosts = set(self.search(pid=tray.process.pid, visible=False))
        return [w for w in self.search(pid=self.pid)
                if w not in managed and hosts & set(self.parent_chain(w))]

    def cwd_now(self) -> str:
        return os.readlink(f"/proc/{self.pid}/cwd")

    def wait_exit(self, timeout: float = DEFAULT_TIMEOUT) -> int:
        """The exit code (negative: killed by that signal)."""
        return self.process.wait(timeout)


class ClientWatch:
    """Records every window the WM starts managing while it runs, with its title
    (None when it vanished before it could be read): for "never showed X" checks."""

    def __init__(self, tools: XTools):
        self.tools = tools
        self.seen: dict[int, str | None] = {}
        self._lock = threading.Lock()
        self._spy = None
        self._thread = None

    def __enter__(self):
        self._spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], env=self.tools.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, start_new_session=True,
                                     preexec_fn=_die_with_parent)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        return self

    def _read(self):
        for line in self._spy.stdout:
            for win in (int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", line)):
                with self._lock:
                    if win in self.seen:
                        continue
                    self.seen[win] = None
                title = self.tools.title(win)
                with self._lock:
                    self.seen[win] = title

    def titles(self) -> list[str | None]:
        with self._lock:
            return list(self.seen.values())

    def __exit__(self, *exc):
        with contextlib.suppress(ProcessLookupError):
            os.killpg(self._spy.pid, signal.SIGKILL)
        self._spy.wait(5)
        self._thread.join(5)
        self._spy.stdout.close()


# ---------------------------------------------------------------------------
# all of it together

class Desktop:
    """Private session and system buses, Xvfb, openbox and (optionally) a tray host.

    buses=False points every program at NO_BUS instead; logind=True adds the logind
    mock on the private system bus (desk.logind); a11y=True lets tests read the
    program's texts (desk.a11y.tree(pid))."""

    def __init__(self, width: int = 1024, height: int = 768, *, tray: str | None = "xembed",
                 buses: bool = True, logind: bool = False, logind_parameters: dict | None = None,
                 a11y: bool = False, name: str = "run"):
        self.width, self.height, self.tray_kind = width, height, tray
        self.want_buses, self.want_logind, self.logind_parameters = buses, logind, logind_parameters
        self.want_a11y = a11y
        self.a11y: Accessibility | None = None
        self.artifacts = artifacts_dir(name)
        self._stack = contextlib.ExitStack()
        self.session_bus = self.system_bus = None
        self.logind = self.tray = None

    def __enter__(self):
        require_tools()
        stack = self._stack.__enter__()
        try:
            self.scratch = Path(stack.enter_context(tempfile.TemporaryDirectory(prefix="quellor-e2e-")))
            kw = dict(scratch=self.scratch, logdir=self.artifacts)
            if self.want_buses or self.want_logind or self.want_a11y:
                self.session_bus = stack.enter_context(PrivateBus("session", **kw))
                self.system_bus = stack.enter_context(PrivateBus("system", **kw))
            self.x = stack.enter_context(XServer(self.width, self.height, **kw))
            self.display = self.x.display
            self.env = base_env(self.scratch, self.display, self.session_address, self.system_address)
            self.tools = XTools(self.display, self.env, self.artifacts)
            self.wm = stack.enter_context(WindowManager(self.display, self.env, **kw))
            if self.tray_kind:
                self.tray = stack.enter_context(
                    TrayHost(self.display, self.tray_kind, self.env, self.session_bus, **kw))
            if self.want_logind:
                self.logind = stack.enter_context(LogindMock(self.system_bus, self.logind_parameters,
                                                             logdir=self.artifacts))
            if self.want_a11y:
                self.a11y = stack.enter_context(Accessibility(self.session_bus, logdir=self.artifacts))
        except BaseException:
            self._stack.close()
            raise
        return self

    def __exit__(self, *exc):
        return self._stack.__exit__(*exc)

    @property
    def session_address(self) -> str:
        return self.session_bus.address if self.session_bus else NO_BUS

    @property
    def system_address(self) -> str:
        return self.system_bus.address if self.system_bus else NO_BUS

    def app(self, binary: Path | str, **kw) -> App:
        """Starts binary on this desktop; it is stopped when the desktop closes, or earlier
        with app.stop()."""
        kw.setdefault("session_bus", self.session_address)
        kw.setdefault("system_bus", self.system_address)
        app = App(binary, self.display, scratch=self.scratch, artifacts=self.artifacts, **kw)
        return self._stack.enter_context(app)
