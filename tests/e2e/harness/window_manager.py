"""The window manager on the throw-away display."""

from __future__ import annotations

from pathlib import Path

from .common import DEFAULT_TIMEOUT, E2E_DIR, _Process, _Service, base_env, wait_until
from .xlib import Xlib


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
