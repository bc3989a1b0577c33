"""The program's X connection ends under it: the X server dies (a logout, a display-manager
restart) or xkill cuts the program's client off. In every state the program is in (idle
with a docked notification icon, the message dialog up, the icon's popup open, hidden to
the notification area) it ends by itself within a few seconds, and not by a signal."""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
HOUR_BOX, MINUTE_BOX, TRAY_BUTTON = (28, 51), (100, 51), (208, 83)  # inside the main window
FAKETIME = "2026-12-18 09:04:50"  # far from the 23:59 that the working state waits for
ENDS_WITHIN = 3.0


class DisplayLoss(unittest.TestCase):
    def start(self, run: int = 0):
        desk = Desktop(1024, 768, tray="xembed", logind=True, name=f"{self._testMethodName}-{run}")
        desk.__enter__()
        self.addCleanup(desk.__exit__, None, None, None)
        app = desk.app(QUELLOR, name="quellor", faketime=FAKETIME)
        win = app.toplevel()
        harness.wait_until(lambda: app.tray_icons(desk.tray), 5, "the icon in the notification area")
        app.activate(win)
        return desk, app, win

    def assert_ends_cleanly(self, app, cut, what: str):
        cut()
        started = time.monotonic()
        try:
            code = app.wait_exit(ENDS_WITHIN)
        except harness.HarnessError:
            self.fail(f"{what}: the program still runs {ENDS_WITHIN:g} s after losing its display")
        took = time.monotonic() - started
        self.assertGreaterEqual(code, 0, f"{what}: the program died of signal {-code}; see {app.process.log_path}")
        print(f"{what}: ended with {code} after {took:.2f} s", file=sys.stderr)

    @staticmethod
    def kill_x(desk):
        def cut():
            desk.x.process.proc.kill()
        return cut

    @staticmethod
    def xkill(app, win):
        def cut():
            app.run(["xdotool", "windowkill", str(win)])
        return cut

    def enter(self, app, win, hour: str, minute: str):
        origin = app.geometry(win)
        app.click(origin.x + HOUR_BOX[0], origin.y + HOUR_BOX[1])
        app.type(hour)
        app.click(origin.x + MINUTE_BOX[0], origin.y + MINUTE_BOX[1])
        app.type(minute)
        app.key(None, "Return")
        return origin

    def open_dialog(self, app, win):
        self.enter(app, win, "7", "30")  # the hour one digit short
        return app.window_named("^添加$")

    def open_popup(self, desk, app):
        icon = app.tray_icons(desk.tray)[0]
        g = app.geometry(icon)
        app.click(g.x + g.width // 2, g.y + g.height // 2, button=3)

        def popup():
            managed, icons = set(app.client_list()), set(app.tray_icons(desk.tray))
            return [w for w in app.search(pid=app.pid) if w not in managed and w not in icons]
        return harness.wait_until(popup, 5, "the tray popup")[0]

    def hide_to_tray(self, app, win):
        origin = self.enter(app, win, "23", "59")
        harness.wait_until(lambda: app.title(win) == "Quellor - 工作中", 5, "the working state")
        app.click(origin.x + TRAY_BUTTON[0], origin.y + TRAY_BUTTON[1])
        harness.wait_until(lambda: app.geometry(win).map_state != "IsViewable", 5, "the window to hide")

    def test_x_server_killed_while_idle(self):
        for run in range(3):
            with self.subTest(run=run):
                desk, app, _ = self.start(run)
                self.assert_ends_cleanly(app, self.kill_x(desk), f"idle, run {run}")

    def test_x_server_killed_with_the_dialog_up(self):
        for run in range(2):
            with self.subTest(run=run):
                desk, app, win = self.start(run)
                self.open_dialog(app, win)
                self.assert_ends_cleanly(app, self.kill_x(desk), f"dialog up, run {run}")

    def test_x_server_killed_with_the_popup_open(self):
        desk, app, _ = self.start()
        self.open_popup(desk, app)
        self.assert_ends_cleanly(app, self.kill_x(desk), "popup open")

    def test_x_server_killed_while_hidden_to_the_tray(self):
        desk, app, win = self.start()
        self.hide_to_tray(app, win)
        self.assert_ends_cleanly(app, self.kill_x(desk), "hidden to the tray")

    def test_xkill(self):
        desk, app, win = self.start(0)
        self.assert_ends_cleanly(app, self.xkill(app, win), "xkill, idle")
        desk, app, win = self.start(1)
        dialog = self.open_dialog(app, win)
        self.assert_ends_cleanly(app, self.xkill(app, dialog), "xkill on the dialog")


if __name__ == "__main__":
    harness.main()
