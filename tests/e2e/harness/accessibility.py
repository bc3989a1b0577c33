"""The program's texts read through accessibility on a private bus."""

from __future__ import annotations

import json
from pathlib import Path

from .buses import PrivateBus
from .common import DEFAULT_TIMEOUT, HarnessError, PYTHON, _Process, _Service, base_env, wait_until
from .logind import LogindMock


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
