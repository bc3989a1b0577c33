"""What refuses input takes none, with real keys and clicks on a real X desktop: the
disabled minute box after an Enter confirmation, a held Enter, Alt and the digit
filter, and the main window behind the message dialog, which refuses the window
manager's close requests and looks as it did. The program's wall clock stands still
at a time the test writes into a file (libfaketime), so a minute never passes by
accident and a day can pass at once; Qt's timers keep their real pace."""

import ctypes
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402
from test_scheduling import CANCEL, HOUR_BOX, ORIGIN, WORKING, Session  # noqa: E402

DIALOG = (380, 337, 264, 93)  # the message dialog at 1024 x 768
MAIN = (*ORIGIN, 237, 123)
# The main window's strips above and below the dialog.
STRIPS = [(ORIGIN[0], ORIGIN[1], 237, DIALOG[1] - ORIGIN[1]),
          (ORIGIN[0], DIALOG[1] + DIALOG[3], 237, ORIGIN[1] + 123 - DIALOG[1] - DIALOG[3])]


class ClientMessage(ctypes.Structure):
    """XClientMessageEvent, padded to the size of an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class CloseRequests(harness.Xlib):
    """The two close requests a window gets from outside: the ICCCM WM_DELETE_WINDOW a
    window manager sends, and the EWMH _NET_CLOSE_WINDOW a taskbar asks the window manager for."""

    CLIENT_MESSAGE, SUBSTRUCTURE = 33, (1 << 19) | (1 << 20)

    def _send(self, to: int, window: int, message: str, data: list[int], mask: int):
        self._x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                       ctypes.POINTER(ClientMessage)]
        ev = ClientMessage(type=self.CLIENT_MESSAGE, window=window, message_type=self.atom(message), format=32)
        for i, value in enumerate(data):
            ev.l[i] = value
        if not self._x.XSendEvent(self._dpy, to, False, mask, ctypes.byref(ev)):
            raise harness.HarnessError(f"XSendEvent of {message} failed")
        self._x.XFlush(self._dpy)

    def delete_window(self, window: int):
        self._send(window, window, "WM_PROTOCOLS", [self.atom("WM_DELETE_WINDOW"), 0], 0)

    def net_close_window(self, window: int):
        self._send(self._root, window, "_NET_CLOSE_WINDOW", [0, 2], self.SUBSTRUCTURE)


class RefusedInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(1024, 768, tray=None, logind=True, name=cls.__qualname__).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def setUp(self):
        lib = next((p for p in harness.FAKETIME_LIBS if Path(p).exists()), None)
        if lib is None:
            raise harness.HarnessError("libfaketime is not installed: scripts/install-deps.sh installs it")
        self.clock_file = self.desk.scratch / f"{self._testMethodName}.faketime"
        self.set_clock("2026-12-18 09:05:00")
        env = {"LD_PRELOAD": lib, "FAKETIME_TIMESTAMP_FILE": str(self.clock_file), "FAKETIME_NO_CACHE": "1",
               "DONT_FAKE_MONOTONIC": "1"}
        self.desk.logind.clear_calls()
        self.s = Session(self, self.desk, env=env)
        self.app, self.win = self.s.app, self.s.win

    def set_clock(self, stamp: str):
        """The program's wall clock stands at stamp from its next reading on."""
        self.clock_file.write_text(stamp + "\n")

    def requests(self):
        return [c.member for c in self.s.requests()]

    def wait_requests(self, count, timeout=5):
        harness.wait_until(lambda: len(self.requests()) >= count, timeout, f"{count} request(s)")
        time.sleep(1.2)  # two more check periods: nothing else follows
        self.assertEqual(self.requests(), ["PowerOff"] * count)

    def test_enter_in_the_disabled_minute_box_confirms_nothing_more_then_or_the_next_day(self):
        self.s.click(HOUR_BOX)
        self.s.type("0905")  # the current minute: the second hour digit hands the focus on
        self.s.key("Return")
        self.wait_requests(1)
        # The focus stays in the now disabled minute box; no Enter there confirms again,
        # which would make the check run anew and fire at once in this same minute.
        for keys in ("Return", "KP_Enter", "ctrl+Return"):
            for _ in range(3):
                self.s.key(keys)
            time.sleep(1.2)
            self.assertEqual(self.requests(), ["PowerOff"], f"after {keys}")
        self.assertEqual(self.s.title(), WORKING)
        for stamp in ("2026-12-19 09:04:58", "2026-12-19 09:05:00"):
            self.set_clock(stamp)
            time.sleep(1.5)
        self.set_clock("2026-12-19 09:06:00")
        time.sleep(0.6)
        self.assertEqual(self.requests(), ["PowerOff"], "the next day at the same minute")
        self.assertTrue(self.app.alive())

    def test_holding_enter_confirms_once_on_its_release_every_time(self):
        for trial in range(1, 6):
            with self.subTest(trial=trial):
                self.s.click(HOUR_BOX)
                self.s.type("0905")
                self.app.run(["xdotool", "keydown", "Return"])
                try:
                    held_until = time.monotonic() + 3
                    while time.monotonic() < held_until:
                        self.assertEqual(self.s.title(), "Quellor", "confirmed while Enter was still held")
                        self.assertEqual(self.app.toplevels(), [self.win], "a window came up while Enter was held")
                        time.sleep(0.1)
                finally:
                    self.app.run(["xdotool", "keyup", "Return"])
                self.s.wait_title(WORKING)
                self.wait_requests(trial)
                self.s.click(CANCEL)
                self.s.wait_title("Quellor")

    def test_alt_gets_no_letter_past_the_digit_filter(self):
        self.s.click(HOUR_BOX)
        for keys in ("alt+a", "alt+b", "alt+shift+a", "alt+period"):
            self.s.key(keys)
        self.s.type("2330")
        self.s.key("Return")
        self.s.wait_title(WORKING)
        self.assertEqual(self.app.toplevels(), [self.win], "the message dialog came up")
        self.assertEqual(self.requests(), [])

    def test_behind_the_dialog_the_main_window_refuses_close_requests_and_looks_as_it_did(self):
        self.s.click(HOUR_BOX)
        self.s.type("7")
        self.s.key("Tab")
        self.s.type("30")
        self.app.run(["xdotool", "mousemove", "5", "5"])
        time.sleep(0.3)
        before = [self.app.pixels(strip) for strip in STRIPS]
        self.s.key("Return")
        dialog = self.app.window_named("^添加$")
        time.sleep(0.5)
        for i, strip in enumerate(STRIPS):
            if self.app.pixels(strip) != before[i]:
                self.app.enlarge(self.app.screenshot(f"behind-the-dialog-strip-{i}.png", strip))
                self.fail(f"the main window's strip {strip} changed when the dialog came up")

        with CloseRequests(self.desk.display) as x:
            for name, send in (("WM_DELETE_WINDOW", x.delete_window), ("_NET_CLOSE_WINDOW", x.net_close_window)):
                send(self.win)
                time.sleep(0.6)
                self.assertTrue(self.app.alive(), f"the program ended after {name}")
                self.assertEqual(sorted(self.app.toplevels()), sorted([self.win, dialog]), f"after {name}")
                harness.wait_until(lambda: self.app.active_window() == dialog, 5, f"the dialog active after {name}")

        # Esc held down on the dialog closes it, and its repeats close nothing behind it.
        self.app.run(["xdotool", "keydown", "Escape"])
        try:
            time.sleep(1.5)
        finally:
            self.app.run(["xdotool", "keyup", "Escape"])
        harness.wait_until(lambda: dialog not in self.app.toplevels(), 5, "Escape to close the dialog")
        time.sleep(0.3)
        self.assertTrue(self.app.alive(), "the held Escape ended the program")
        self.assertEqual(self.app.toplevels(), [self.win])
        self.app.enlarge(self.app.screenshot("after-the-dialog.png", MAIN))

        # The faulty hour box has the focus with its text selected: typing replaces it, and
        # the second digit moves on to the minute box, where Enter starts the wait for 08:30.
        self.s.type("08")
        self.s.key("Return")
        self.s.wait_title(WORKING)
        # Esc in the disabled minute box goes on to the window, which closes: the program ends.
        self.s.key("Escape")
        self.assertEqual(self.app.wait_exit(10), 0)
        self.assertEqual(self.requests(), [])


if __name__ == "__main__":
    harness.main()
