"""The logind mock on the private system bus, and the calls it records."""

from __future__ import annotations

import json
from dataclasses import dataclass
from pathlib import Path

from .buses import PrivateBus
from .common import DEFAULT_TIMEOUT, LOGIND_TEMPLATE, PYTHON, _Process, _Service, base_env, wait_until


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
