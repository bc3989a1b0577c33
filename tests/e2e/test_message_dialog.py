"""The message dialog for a wrongly entered time on a 1920 x 1080 desktop: where it
stands, that it stays off the taskbar and shows only its finished message, that it
holds the program's input while the clock behind it runs on, and which keys close it."""

import ctypes
import sys
import threading
import time
import unittest
from datetime import datetime, timedelta
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
ORIGIN = (841, 478)           # the main window at 1920 x 1080
DIALOG = (828, 493, 264, 93)  # the dialog, centred on the screen
HOUR_BOX, MINUTE_BOX, CLOCK = (28, 51), (100, 51), (80, 94, 48, 24)  # inside the main window
# Points on the strip of the main window above the dialog: the action list, the
# minimise and the close button. Each would act on the main window if it took input.
MAIN_TOP_STRIP = {"action list": (32, 9), "minimise": (190, 8), "close": (220, 8)}
MAIN_TITLE, WORKING = "Quellor", "Quellor - 工作中"
START = datetime(2026, 12, 18, 7, 0, 0)
SPEED = 10  # the program's clock runs ten times as fast: a minute passes in 6 s


class Grabber(harness.Xlib):
    """Screen pixels straight through XGetImage, about a millisecond a grab: quick enough
    to catch a frame that lasts a few milliseconds, which `import` would miss."""

    class _Image(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    Z_PIXMAP, ALL_PLANES = 2, 0xFFFFFFFF

    def __init__(self, display: str):
        super().__init__(display)
        self._x.XGetImage.restype = ctypes.POINTER(Grabber._Image)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                      ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XDestroyImage.argtypes = [ctypes.POINTER(Grabber._Image)]

    def grab(self, region) -> bytes:
        """Region (x, y, w, h) as rows of 32-bit BGRX pixels."""
        x, y, w, h = region
        image = self._x.XGetImage(self._dpy, self._root, x, y, w, h, self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            raise harness.HarnessError(f"XGetImage of {region} failed")
        try:
            if image.contents.bits_per_pixel != 32:
                raise harness.HarnessError(f"a {image.contents.bits_per_pixel}-bit screen; 32 expected")
            stride = image.contents.bytes_per_line
            return b"".join(ctypes.string_at(image.contents.data + row * stride, w * 4) for row in range(h))
        finally:
            self._x.XDestroyImage(image)

    def clients(self) -> list[int]:
        return self.cardinals(self._root, "_NET_CLIENT_LIST")


def save_grab(tools, data: bytes, size, name: str) -> Path:
    raw = tools.artifacts / f"{name}.bgra"
    raw.write_bytes(data)
    out = tools.artifacts / f"{name}.png"
    tools.run([harness.CONVERT, "-size", f"{size[0]}x{size[1]}", "-depth", "8", f"bgra:{raw}",
               "-alpha", "off", str(out)], timeout=20)
    raw.unlink()
    return out


def rows(data: bytes, width: int, first: int, count: int = 1) -> bytes:
    return data[first * width * 4:(first + count) * width * 4]


class MessageDialog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(1920, 1080, tray=None, logind=True, name=cls.__qualname__).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def setUp(self):
        self.started = time.monotonic()
        self.app = self.desk.app(QUELLOR, name=self._testMethodName, faketime=f"{START:%Y-%m-%d %H:%M:%S} x{SPEED}")
        self.addCleanup(self.app.stop)
        self.desk.logind.clear_calls()
        self.win = self.app.toplevel()
        self.app.activate(self.win)
        self.grabber = Grabber(self.desk.display)
        self.addCleanup(self.grabber.close)

    def fake_now(self) -> datetime:
        # counted from before the exec, so a little ahead of the program's clock
        return START + timedelta(seconds=(time.monotonic() - self.started) * SPEED)

    def click(self, where, origin=ORIGIN):
        self.app.click(origin[0] + where[0], origin[1] + where[1])
        time.sleep(0.15)

    def enter_wrong_time(self):
        """7 : 30, the hour one digit short. Returns the grabs of the dialog's place, each one
        that differs from the one before, from just before the Enter until the dialog has
        stood 0.7 s; they are taken on a thread of their own while the key goes out."""
        self.click(HOUR_BOX)
        self.app.type("7")
        self.app.key(None, "Tab")
        self.app.type("30")
        # the pointer off the dialog, so that no hover changes what it shows
        self.app.run(["xdotool", "mousemove", "5", "5"])
        before = set(self.grabber.clients())
        frames, failure = [], []
        timeout = 2 * harness.DEFAULT_TIMEOUT

        def watch():
            appeared, deadline = None, time.monotonic() + timeout
            try:
                while appeared is None or time.monotonic() < appeared + 0.7:
                    frame = self.grabber.grab(DIALOG)
                    if not frames or frame != frames[-1]:
                        frames.append(frame)
                    if appeared is None and set(self.grabber.clients()) - before:
                        appeared = time.monotonic()
                    if time.monotonic() > deadline:
                        raise harness.HarnessError(f"no new window within {timeout:g} s of the Enter")
            except Exception as err:  # handed to the test's own thread
                failure.append(err)

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        try:
            self.app.key(None, "Return")
        finally:
            watcher.join(timeout + 5)
        if watcher.is_alive():
            raise harness.HarnessError("the grabs did not end")
        if failure:
            raise harness.HarnessError(f"{failure[0]}; {self.app.describe()}")
        self.dialog = self.app.window_named("^添加$")
        return frames

    def test_it_comes_up_centred_off_the_taskbar_with_its_message_only_while_the_clock_runs_on(self):
        frames = self.enter_wrong_time()
        geo = self.app.geometry(self.dialog)
        self.assertEqual((geo.x, geo.y, geo.width, geo.height), DIALOG)
        self.assertEqual(geo.map_state, "IsViewable")
        self.assertFalse(self.app.has_taskbar_entry(self.dialog), "the dialog has a taskbar entry")
        self.assertTrue(self.app.has_taskbar_entry(self.win), "the main window lost its taskbar entry")
        shot = self.app.screenshot("two-digits-dialog.png", DIALOG)
        self.app.enlarge(shot)

        # Every grab in which the dialog is drawn (its top and bottom frame lines are there)
        # shows it as it stands now: the placeholder caption, a second button or the
        # design picture never reached the screen, not even for one frame.
        final = self.grabber.grab(DIALOG)
        width, height = DIALOG[2], DIALOG[3]
        def drawn(frame):
            return (rows(frame, width, 0) == rows(final, width, 0)
                    and rows(frame, width, height - 1) == rows(final, width, height - 1))
        self.assertFalse(drawn(frames[0]), "the grabs began only once the dialog was up")
        self.assertTrue(drawn(frames[-1]) and frames[-1] == final, "the dialog still changed after 0.7 s")
        other = [f for f in frames if drawn(f) and f != final]
        for i, frame in enumerate(other):
            save_grab(self.app, frame, (width, height), f"dialog-frame-{i}")
        self.assertEqual(len(other), 0, f"the dialog showed {len(other)} other frame(s) before its message; "
                                         f"see dialog-frame-*.png in {self.app.artifacts}")

        # The main window's clock label goes on while the dialog waits (its lower edge shows
        # below the dialog): a minute of the program's clock later it reads differently.
        clock = (ORIGIN[0] + CLOCK[0], ORIGIN[1] + CLOCK[1], CLOCK[2], CLOCK[3])
        earlier = self.grabber.grab(clock)
        turn = self.fake_now().replace(second=0, microsecond=0) + timedelta(minutes=1, seconds=3)
        harness.wait_until(lambda: self.fake_now() >= turn, 70 / SPEED + 5, "a minute of the program's clock")
        later = self.grabber.grab(clock)
        self.assertEqual(self.app.toplevels().count(self.dialog), 1, "the dialog went away by itself")
        if earlier == later:
            save_grab(self.app, earlier, CLOCK[2:], "clock-earlier")
        self.assertNotEqual(earlier, later, "the clock label stood still while the dialog was open")

    def test_it_holds_the_input_and_escape_alone_closes_it_and_nothing_else(self):
        self.enter_wrong_time()
        dialog = self.dialog
        shown = set(self.app.search(pid=self.app.pid))

        def still_open(what):
            self.assertTrue(self.app.alive(), f"the program ended after {what}")
            self.assertIn(dialog, self.app.toplevels(), f"the dialog closed after {what}")
            self.assertEqual(self.app.wm_state(self.win), "Normal", f"the main window changed state after {what}")
            geo = self.app.geometry(self.win)
            self.assertEqual((geo.x, geo.y), ORIGIN, f"the main window moved after {what}")
            self.assertEqual(self.app.title(self.win), MAIN_TITLE, f"the main window's title changed after {what}")
            self.assertEqual(set(self.app.search(pid=self.app.pid)), shown, f"a window came or went after {what}")

        # The main window takes no click: the list does not open, it neither minimises nor
        # closes; and the dialog, which has no taskbar button, comes back on top of it.
        for name, where in MAIN_TOP_STRIP.items():
            self.click(where)
            time.sleep(0.3)
            still_open(f"a click on the main window's {name}")
            harness.wait_until(lambda: self.app.active_window() == dialog, 5,
                               f"the dialog to be active again after a click on the main window's {name}")

        self.app.activate(dialog)
        for keys in ("ctrl+Escape", "shift+Escape", "alt+Escape"):
            self.app.key(None, keys)
            time.sleep(0.4)
            still_open(keys)

        self.app.key(None, "Escape")
        harness.wait_until(lambda: dialog not in self.app.toplevels(), 5, "Escape to close the dialog")
        harness.wait_until(lambda: self.app.active_window() == self.win, 5, "the main window to be active again")
        time.sleep(0.5)
        self.assertTrue(self.app.alive(), "Escape on the dialog ended the program")
        self.assertEqual(self.app.toplevels(), [self.win])

        # The hour box has the focus with its text selected: typing replaces it, and the
        # second digit moves on to the minute box, where Enter starts the wait for 08:30.
        self.app.type("08")
        self.app.key(None, "Return")
        harness.wait_until(lambda: self.app.title(self.win) == WORKING, 5,
                           f"the title {WORKING!r} (now {self.app.title(self.win)!r})")
        self.app.enlarge(self.app.screenshot("after-escape-working.png", (*ORIGIN, 237, 123)))
        self.assertEqual(self.desk.logind.calls(), [])


if __name__ == "__main__":
    harness.main()
