"""End-to-end harness: a throw-away X desktop, private D-Bus buses and the program under test.

One module per part: common (helpers, processes), xserver, xlib, xtools (input and
window queries), window_manager, tray_hosts, buses, logind, accessibility, app, desktop.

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

from .common import (E2E_DIR, REPO, LOGIND_TEMPLATE, SNI_WATCHER_SCRIPT, SNI_WATCHER_NAME, XFCE_PANEL, XFCONFD,
    XFCE_PANEL_CONFIG, NO_BUS, PYTHON, IMPORT, CONVERT, FAKETIME_LIBS, DEFAULT_TIMEOUT,
    HarnessError, TOOLS, main, require_tools, artifacts_dir, binary, wait_until, base_env, _Process)
from .xlib import Xlib
from .xtools import (XTools, Geometry)
from .xserver import XServer
from .window_manager import WindowManager
from .tray_hosts import TrayHost
from .buses import PrivateBus
from .logind import (LogindMock, LogindCall)
from .accessibility import Accessibility
from .app import (App, ClientWatch)
from .desktop import Desktop

