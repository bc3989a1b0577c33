"""Entering a time, the message dialog, the request at the scheduled minute and pause,
resume and cancel: the real program on a real X desktop with real key and mouse events,
the system action going to a logind mock on a private bus."""

import contextlib
import socket
import sys
import threading
import time
import unittest
from datetime import datetime, timedelta
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402
from test_message_dialog import Grabber  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
ORIGIN = (393, 322)  # the main window at 1024 x 768
# centres of units inside the main window
ACTION_LIST, HOUR_BOX, MINUTE_BOX = (32, 18), (28, 51), (100, 51)
CLOCK = (80, 94, 48, 24)
CONFIRM, CANCEL, PAUSE = (158, 107), (208, 107), (158, 83)
DIALOG = (380, 337, 264, 93)          # the message dialog at 1024 x 768
DIALOG_CONFIRM = (117 + 34, 64 + 11)  # the lone confirm button inside it
REQUESTS = {"PowerOff", "Reboot", "Suspend", "Halt", "Hibernate", "PowerOffWithFlags", "RebootWithFlags",
            "SuspendWithFlags", "HaltWithFlags", "HibernateWithFlags", "Terminate"}
WORKING, PAUSED = "Quellor - 工作中", "Quellor - 已暂停"



class Session:
    """One started program and the clicks and keys a person would give it."""

    def __init__(self, test, desk, faketime=None, **app_kw):
        self.desk = desk
        self.started = time.monotonic()
        self.app = desk.app(QUELLOR, name=test._testMethodName, faketime=faketime, **app_kw)
        test.addCleanup(self.app.stop)
        self.win = self.app.toplevel()
        self.app.activate(self.win)

    def click(self, where, origin=ORIGIN):
        self.app.click(origin[0] + where[0], origin[1] + where[1])
        time.sleep(0.15)

    def type(self, text):
        self.app.type(text)
        time.sleep(0.1)

    def key(self, *keys):
        self.app.key(None, *keys)
        time.sleep(0.15)

    def title(self):
        return self.app.title(self.win)

    def wait_title(self, title, timeout=5):
        harness.wait_until(lambda: self.title() == title, timeout, f"the title {title!r} (now {self.title()!r})")

    def choose_action(self, entry):
        self.click(ACTION_LIST)
        self.key(*(["Down"] * entry), "Return")
        time.sleep(0.2)

    def requests(self):
        return [c for c in self.desk.logind.calls() if c.member in REQUESTS]

    def shot(self, name):
        return self.app.enlarge(self.app.screenshot(name, (*ORIGIN, 237, 123)))


class TimeEntry(unittest.TestCase):
    def test_four_digits_and_enter_start_the_wait(self):
        with Desktop(1024, 768, tray=None, logind=True, name="TimeEntry-digits") as desk:
            s = Session(self, desk, faketime="2026-12-18 07:00:00")
            s.click(HOUR_BOX)
            s.type("09")  # the second digit hands the focus to the minute box
            s.type("05")
            s.key("Return")
            s.wait_title(WORKING)
            s.shot("working.png")
            self.assertEqual(s.requests(), [])

    def test_a_wrong_time_is_reported_and_its_box_selected(self):
        with Desktop(1024, 768, tray=None, logind=True, name="TimeEntry-wrong") as desk:
            s = Session(self, desk, faketime="2026-12-18 07:00:00")
            s.click(HOUR_BOX)
            s.type("7")
            s.key("Tab")
            s.type("30")
            s.key("Return")
            dialog = s.app.window_named("^添加$")
            geo = s.app.geometry(dialog)
            self.assertEqual((geo.x, geo.y, geo.width, geo.height), DIALOG)
            self.assertFalse(s.app.has_taskbar_entry(dialog), "the dialog has a taskbar entry")
            s.app.enlarge(s.app.screenshot("two-digits-dialog.png", DIALOG))
            s.click(DIALOG_CONFIRM, DIALOG[:2])
            harness.wait_until(lambda: dialog not in s.app.toplevels(), 5, "the dialog to close")
            # the hour box has the focus with its one character selected: typing replaces it
            s.type("08")
            s.key("Return")
            s.wait_title(WORKING)


class SystemAction(unittest.TestCase):
    def test_the_current_minute_makes_exactly_one_request(self):
        for entry, member in [(0, "PowerOff"), (1, "Reboot"), (2, "Suspend")]:
            with self.subTest(member=member), Desktop(1024, 768, tray=None, logind=True,
                                                      name=f"SystemAction-{member}") as desk:
                s = Session(self, desk, faketime="2026-12-18 09:05:05")
                s.choose_action(entry)
                s.click(HOUR_BOX)
                s.type("0905")
                s.key("Return")
                harness.wait_until(lambda: s.requests(), 5, f"a {member} request")
                time.sleep(1.5)  # nothing more follows
                calls = s.requests()
                self.assertEqual([(c.member, c.signature, c.args) for c in calls], [(member, "b", ["false"])])
                self.assertTrue(s.app.alive())
                self.assertEqual(s.title(), WORKING)
                s.app.stop()

    def test_the_window_works_on_while_the_request_is_out(self):
        """At the scheduled minute the request goes to a bus that keeps the program waiting
        (a socket that never talks, a logind that never answers or answers after the call's
        deadline) or to none: meanwhile the clock label turns to the next minute and a
        click opens the action list at once; exactly one request reaches logind."""
        start, speed = datetime(2026, 12, 18, 9, 5, 0), 20  # a minute of the program's clock in 3 s
        cases = [("silent socket", dict(logind=False), True),
                 ("no bus", dict(buses=False), False),
                 ("silent logind", dict(logind=True, logind_parameters={"silent": True}), True),
                 ("late logind", dict(logind=True, logind_parameters={"answer_after_ms": 5000}), True)]
        for name, desk_kw, clock_turn in cases:
            with self.subTest(name), Desktop(1024, 768, tray=None, name=f"SystemAction-{name}", **desk_kw) as desk, \
                    contextlib.ExitStack() as stack:
                app_kw = {}
                if name == "silent socket":
                    app_kw["system_bus"] = stack.enter_context(SilentSocket(desk.scratch)).address
                s = Session(self, desk, faketime=f"{start:%Y-%m-%d %H:%M:%S} x{speed}", **app_kw)
                grabber = Grabber(desk.display)
                stack.callback(grabber.close)
                clock = (ORIGIN[0] + CLOCK[0], ORIGIN[1] + CLOCK[1], CLOCK[2], CLOCK[3])

                # the current minute, entered early in it, so that it turns soon after the request
                def fake_now():
                    return start + timedelta(seconds=(time.monotonic() - s.started) * speed)
                harness.wait_until(lambda: 3 <= fake_now().second < 12, 5, "the start of a minute", interval=0.01)
                now = fake_now()
                s.click(HOUR_BOX)
                s.type(f"{now:%H%M}")
                s.key("Return")
                out, before = time.monotonic(), grabber.grab(clock)
                if desk.logind:
                    harness.wait_until(s.requests, 5, "the request to reach logind", interval=0.01)
                    out = time.monotonic()
                else:
                    time.sleep(0.6)  # past the first check tick, which makes the request

                s.app.click(ORIGIN[0] + ACTION_LIST[0], ORIGIN[1] + ACTION_LIST[1])
                clicked = time.monotonic()
                list_popup = harness.wait_until(lambda: self.popups(s), 5, "the action list to open", interval=0.01)
                opened = time.monotonic() - clicked
                print(f"{name}: the list opened {opened * 1000:.0f} ms after the click", file=sys.stderr)
                self.assertLess(time.monotonic() - out, 2.5, "the list opened only once the request's wait was over")
                if clock_turn:
                    turned = harness.wait_until(lambda: grabber.grab(clock) != before, 5, "the clock label to turn",
                                                interval=0.01)
                    self.assertTrue(turned)
                    self.assertLess(time.monotonic() - out, 2.5, "the clock label stood still while the request was out")
                s.key("Escape")
                harness.wait_until(lambda: not self.popups(s) or None, 5, "the list to close")
                self.assertTrue(list_popup)

                time.sleep(5 if desk.logind else 1)  # past the call's deadline and the late answer
                if desk.logind:
                    self.assertEqual([c.member for c in s.requests()], ["PowerOff"])
                self.assertEqual(s.title(), WORKING)
                self.assertEqual(s.app.toplevels(), [s.win], "a window was shown")
                self.assertTrue(s.app.alive())
                s.app.stop()

    @staticmethod
    def popups(s):
        """The program's viewable windows that the window manager does not manage: the open list."""
        managed = set(s.app.client_list())
        return [w for w in s.app.search(pid=s.app.pid) if w not in managed]


class SilentSocket:
    """A unix socket that takes every connection and never says a word, as a bus address."""

    def __init__(self, folder):
        self.path = f"{folder}/silent-bus"
        self.address = f"unix:path={self.path}"
        self.held = []

    def __enter__(self):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(self.path)
        self.listener.listen(16)
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def _accept(self):
        while True:
            try:
                self.held.append(self.listener.accept()[0])
            except OSError:
                return

    def __exit__(self, *exc):
        self.listener.close()
        for connection in self.held:
            connection.close()


class PauseResumeCancel(unittest.TestCase):
    # The program's wall clock runs ten times as fast from here, so a minute passes in 6 s.
    START = datetime(2026, 12, 18, 9, 5, 40)
    SPEED = 10

    def fake_now(self, s):
        return self.START + timedelta(seconds=(time.monotonic() - s.started) * self.SPEED)

    def test_a_minute_passed_while_paused_is_not_made_up_and_a_cancel_starts_afresh(self):
        with Desktop(1024, 768, tray=None, logind=True, name="PauseResumeCancel") as desk:
            s = Session(self, desk, faketime=f"{self.START:%Y-%m-%d %H:%M:%S} x{self.SPEED}")
            s.click(HOUR_BOX)
            s.type("0906")
            s.key("Return")
            s.wait_title(WORKING)
            s.click(PAUSE)
            s.wait_title(PAUSED)
            harness.wait_until(lambda: self.fake_now(s) >= datetime(2026, 12, 18, 9, 7, 3), 15,
                               "the scheduled minute to pass")
            s.click(PAUSE)  # resume
            s.wait_title(WORKING)
            time.sleep(1.5)
            self.assertEqual(s.requests(), [], "the passed minute was made up")

            s.click(CANCEL)
            s.wait_title("Quellor")
            s.choose_action(2)
            now = self.fake_now(s)
            if now.second > 30:  # leave the typing room inside the minute
                target = now.replace(second=2) + timedelta(minutes=1)
                harness.wait_until(lambda: self.fake_now(s) >= target, 10, "the next minute")
                now = self.fake_now(s)
            s.click(HOUR_BOX)  # the cancel gave the hour box the focus; a click keeps it there
            s.type(f"{now:%H%M}")
            s.key("Return")
            harness.wait_until(lambda: s.requests(), 5, "a Suspend request")
            time.sleep(1)
            self.assertEqual([(c.member, c.args) for c in s.requests()], [("Suspend", ["false"])])


if __name__ == "__main__":
    harness.main()
