"""The program under test, and a watch on the windows the window manager manages."""

from __future__ import annotations

import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
from pathlib import Path

from .common import (DEFAULT_TIMEOUT, FAKETIME_LIBS, HarnessError, NO_BUS, _Process, _die_with_parent, artifacts_dir,
    base_env, wait_until)
from .tray_hosts import TrayHost
from .xlib import Xlib
from .xtools import XTools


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
