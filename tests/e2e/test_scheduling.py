"""Entering a time, the message dialog, the request at the scheduled minute and pause,
resume and cancel: the real program on a real X desktop with real key and mouse events,
the system action going to a logind mock on a private bus."""

import sys
import time
import unittest
from datetime import datetime, timedelta
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
ORIGIN = (393, 322)  # the main window at 1024 x 768
# centres of units inside the main window
ACTION_LIST, HOUR_BOX, MINUTE_BOX = (32, 18), (28, 51), (100, 51)
CONFIRM, CANCEL, PAUSE = (158, 107), (208, 107), (158, 83)
DIALOG = (380, 337, 264, 93)          # the message dialog at 1024 x 768
DIALOG_CONFIRM = (117 + 34, 64 + 11)  # the lone confirm button inside it
REQUESTS = {"PowerOff", "Reboot", "Suspend", "Halt", "Hibernate", "PowerOffWithFlags", "RebootWithFlags",
            "SuspendWithFlags", "HaltWithFlags", "HibernateWithFlags", "Terminate"}
WORKING, PAUSED = "Quellor - 工作中", "Quellor - 已暂停"


def needs_quellor(cls):
    return unittest.skipUnless(QUELLOR.exists(), f"{QUELLOR} is not built yet")(cls)


class Session:
    """One started program and the clicks and keys a person would give it."""

    def __init__(self, test, desk, faketime=None):
        self.desk = desk
        self.started = time.monotonic()
        self.app = desk.app(QUELLOR, name=test._testMethodName, faketime=faketime)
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


@needs_quellor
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


@needs_quellor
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

    def test_an_unreachable_or_silent_logind_leaves_the_program_responsive(self):
        cases = [("no-bus", dict(buses=False)), ("silent", dict(logind=True, logind_parameters={"silent": True}))]
        for name, desk_kw in cases:
            with self.subTest(name), Desktop(1024, 768, tray=None, name=f"SystemAction-{name}", **desk_kw) as desk:
                s = Session(self, desk, faketime="2026-12-18 09:05:05")
                s.click(HOUR_BOX)
                s.type("0905")
                s.key("Return")
                s.wait_title(WORKING)
                time.sleep(1)
                # within the bounded wait the program takes clicks again and has shown nothing
                deadline = time.monotonic() + 8
                while s.title() != PAUSED and time.monotonic() < deadline:
                    s.click(PAUSE)
                    time.sleep(0.5)
                self.assertEqual(s.title(), PAUSED, "the program did not answer a click within 8 s")
                self.assertEqual(s.app.toplevels(), [s.win], "a window was shown")
                self.assertTrue(s.app.alive())
                s.app.stop()


@needs_quellor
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
