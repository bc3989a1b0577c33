"""The runner's own helpers: tool checks, deadlines, clean environments, child processes
that die with the runner, and the base of every part of the desktop."""

from __future__ import annotations

import contextlib
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path


E2E_DIR = Path(__file__).resolve().parent.parent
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
