"""The first window of build/quellor on a real X desktop: where it shows, what it
looks like, and how it goes away again."""

import os
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
WIDTH, HEIGHT = 237, 123
CLOCK_LABEL = (80, 94, 48, 24)  # x, y, w, h inside the window



class Placement(unittest.TestCase):
    # screen size -> where the window's upper-left corner belongs
    CASES = [((1024, 768), (393, 322)),
             ((1920, 1080), (841, 478))]

    def test_one_frameless_window_centred_on_the_primary_screen(self):
        for (sw, sh), (x, y) in self.CASES:
            with self.subTest(screen=f"{sw}x{sh}"), Desktop(sw, sh, name=f"Placement-{sw}x{sh}") as desk:
                app = desk.app(QUELLOR)
                win = app.toplevel()
                # a stray second window would typically follow the first within moments
                time.sleep(0.5)
                self.assertEqual(app.toplevels(), [win], "exactly one top-level window")
                geo = app.geometry(win)
                self.assertEqual((geo.x, geo.y, geo.width, geo.height), (x, y, WIDTH, HEIGHT))
                self.assertEqual(geo.map_state, "IsViewable")
                self.assertEqual(app.frame_extents(win), (0, 0, 0, 0), "the WM drew a frame around it")
                shot = app.screenshot(f"window-{sw}x{sh}.png", (x, y, WIDTH, HEIGHT))
                app.enlarge(shot)


class Startup(unittest.TestCase):
    """One desktop at 1024 x 768 with openbox and trayer, a fresh program per test."""

    ORIGIN = (393, 322)

    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(1024, 768, tray="xembed", name=cls.__qualname__).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def start(self, **kw):
        app = self.desk.app(QUELLOR, name=self._testMethodName, **kw)
        self.addCleanup(app.stop)
        return app, app.toplevel()

    def test_window_is_titled_in_the_taskbar_with_a_tray_icon(self):
        app, win = self.start()
        self.assertEqual(app.title(win), "Quellor")
        self.assertTrue(app.has_taskbar_entry(win), f"no taskbar entry: _NET_WM_STATE {app.net_wm_state(win)}, "
                        f"WM_TRANSIENT_FOR {app.xprop(win, 'WM_TRANSIENT_FOR').strip()}")
        harness.wait_until(lambda: app.tray_icons(self.desk.tray), 5, "an icon in the notification area")
        self.assertEqual(len(app.tray_icons(self.desk.tray)), 1)
        app.enlarge(app.screenshot("tray.png", (1024 - 120, 0, 120, 24)))
        app.screenshot("desktop.png")

    def test_clock_label_is_drawn_soon_after_start(self):
        app, win = self.start()
        time.sleep(0.3)
        x, y, w, h = CLOCK_LABEL
        region = (self.ORIGIN[0] + x, self.ORIGIN[1] + y, w, h)
        ink = app.non_white_pixels(region)
        shot = app.screenshot("clock-label.png", region)
        app.enlarge(shot, 8)
        self.assertGreater(ink, 10, f"the clock label is blank after 300 ms (see {shot})")

    def test_keys_right_after_start(self):
        # keys -> exit code, or None: the window is minimised and the program keeps running
        cases = [(("Escape",), 0),
                 (("space",), 0),           # the close button has the focus at start
                 (("Tab", "space"), None)]  # Tab moves it on to the minimise button
        for keys, code in cases:
            with self.subTest(keys=keys):
                app, win = self.start()
                app.key(win, *keys)
                if code is not None:
                    try:
                        self.assertEqual(app.wait_exit(10), code)
                    except harness.HarnessError:
                        app.screenshot(f"after-{'-'.join(keys)}.png", (*self.ORIGIN, WIDTH, HEIGHT))
                        self.fail(f"{' '.join(keys)} did not end the program within 10 s")
                    continue
                harness.wait_until(lambda: not app.alive() or app.wm_state(win) == "Iconic", 5,
                                   "the window to be minimised")
                if not app.alive():
                    self.fail(f"{' '.join(keys)} ended the program (exit code {app.wait_exit(1)}): "
                              "the focus was still on the close button")
                self.assertNotEqual(app.geometry(win).map_state, "IsViewable")
                time.sleep(0.5)
                self.assertTrue(app.alive(), "minimising ended the program")
                app.stop()

    def test_works_in_the_folder_of_its_binary(self):
        with tempfile.TemporaryDirectory(prefix="quellor-cwd-") as elsewhere:
            app, win = self.start(cwd=elsewhere)
            self.assertEqual(app.cwd_now(), os.path.dirname(os.path.realpath(QUELLOR)))


if __name__ == "__main__":
    harness.main()
