"""The notification-area hosts: XEmbed, a StatusNotifierWatcher, xfce4-panel."""

from __future__ import annotations

import shutil
from pathlib import Path

from .buses import PrivateBus
from .common import (DEFAULT_TIMEOUT, HarnessError, PYTHON, SNI_WATCHER_NAME, SNI_WATCHER_SCRIPT, XFCE_PANEL,
    XFCE_PANEL_CONFIG, XFCONFD, _Process, _Service, base_env, wait_until)
from .xlib import Xlib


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
