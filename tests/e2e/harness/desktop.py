"""All of it together: buses, X server, window manager, tray host, logind mock."""

from __future__ import annotations

import contextlib
import tempfile
from pathlib import Path

from .accessibility import Accessibility
from .app import App
from .buses import PrivateBus
from .common import NO_BUS, artifacts_dir, base_env, require_tools
from .logind import LogindMock
from .tray_hosts import TrayHost
from .window_manager import WindowManager
from .xserver import XServer
from .xtools import XTools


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
