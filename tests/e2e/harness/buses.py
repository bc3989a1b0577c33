"""Private D-Bus buses: a session bus and a system bus nobody else uses."""

from __future__ import annotations

import contextlib
from pathlib import Path

from .common import DEFAULT_TIMEOUT, E2E_DIR, _Service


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
