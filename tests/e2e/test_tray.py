"""The notification icon and its popup on a real X desktop, on both roads Qt takes:
XEmbed (trayer docks the icon's window) and StatusNotifierItem (the fake watcher of
fake_sni_watcher.py stands for the panel and calls Activate / ContextMenu on the item,
or shows the item's published D-Bus menu as a panel that draws menus itself does).

The hide-and-return checks enter the working state first: the tray button is enabled only
there."""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import Desktop, TrayHost  # noqa: E402

QUELLOR = harness.binary("QUELLOR_BIN", harness.REPO / "build" / "quellor")
WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
FAKE_HOST = "org.quellor.FakeTrayHost"
# Far from the minute that the working-state tests schedule (23:59).
FAKETIME = "2026-12-18 09:04:50"

# Centres of units inside the window (form places and sizes).
HOUR_BOX = (28, 51)
MINUTE_BOX = (100, 51)
TRAY_BUTTON = (208, 83)
CANCEL_BUTTON = (208, 107)
MINIMISE_BUTTON = (190, 15)
# A hidden window waits this long for a notification area that went away, and a little more.
AREA_WAIT = 5



def viewable(tools, win) -> bool:
    """False also for a window that is gone (the popup is destroyed when it closes)."""
    try:
        return tools.geometry(win).map_state == "IsViewable"
    except harness.HarnessError:
        return False


class Road:
    """How a test reaches the icon on one kind of notification area."""

    def __init__(self, desk: Desktop, app: harness.App, tray: TrayHost):
        self.desk, self.app, self.tray = desk, app, tray

    def icon_present(self) -> bool:
        raise NotImplementedError

    def wait_icon(self, timeout: float = 5):
        harness.wait_until(self.icon_present, timeout, f"the icon in the {self.tray.kind} notification area")

    def left_click(self):
        raise NotImplementedError

    def right_click(self, cursor=(700, 300)) -> tuple[int, int]:
        """Opens the popup; returns where the cursor was."""
        raise NotImplementedError


class XEmbedRoad(Road):
    def icon_window(self) -> int:
        icons = self.app.tray_icons(self.tray)
        return icons[0] if icons else 0

    def icon_present(self) -> bool:
        return bool(self.icon_window())

    def centre(self) -> tuple[int, int]:
        g = self.app.geometry(self.icon_window())
        return g.x + g.width // 2, g.y + g.height // 2

    def left_click(self):
        self.app.click(*self.centre(), button=1)

    def right_click(self, cursor=None) -> tuple[int, int]:
        at = self.centre()
        self.app.click(*at, button=3)
        return at


class SniRoad(Road):
    def _host(self, interface: str):
        import dbus
        obj = self.desk.session_bus.connection().get_object(WATCHER, WATCHER_PATH, introspect=False)
        return dbus.Interface(obj, interface)

    def items(self) -> list[str]:
        props = self._host("org.freedesktop.DBus.Properties")
        return [str(i) for i in props.Get(WATCHER, "RegisteredStatusNotifierItems")]

    def icon_present(self) -> bool:
        return bool(self.items())

    def left_click(self):
        self.app.run(["xdotool", "mousemove", "--sync", "640", "10"])
        self._host(FAKE_HOST).Activate(640, 10)

    def right_click(self, cursor=(700, 300)) -> tuple[int, int]:
        self.app.run(["xdotool", "mousemove", "--sync", str(cursor[0]), str(cursor[1])])
        self._host(FAKE_HOST).ContextMenu(*cursor)
        return cursor


class WindowSteps:
    """Starting the program on a desktop with one kind of notification area, and the
    window's roads in and out of it; a subclass names the tray kind and its Road."""

    KIND = ""
    ROAD = Road

    def desktop(self, tray=True) -> Desktop:
        desk = Desktop(1024, 768, tray=self.KIND if tray else None, logind=True,
                       name=f"{type(self).__name__}-{self._testMethodName}")
        desk.__enter__()
        self.addCleanup(desk.__exit__, None, None, None)
        return desk

    def start(self, desk: Desktop, tray: TrayHost | None = None):
        app = desk.app(QUELLOR, name="quellor", faketime=FAKETIME)
        win = app.toplevel()
        return app, win, self.ROAD(desk, app, tray or desk.tray)

    @staticmethod
    def popups(app, road) -> list[int]:
        """Viewable windows of the program that the WM does not manage and that are not the
        docked icon."""
        managed = set(app.client_list())
        icons = set(app.tray_icons(road.tray)) if road.tray.kind == "xembed" else set()
        return [w for w in app.search(pid=app.pid) if w not in managed and w not in icons]

    def popup(self, app, road) -> int:
        """The popup, once it is up."""
        return harness.wait_until(lambda: (self.popups(app, road) or [None])[0], 5, "the tray popup")

    @staticmethod
    def item_centres(geo) -> dict[str, tuple[int, int]]:
        # frame 1 + margin 2 above and below; two items of equal height around a 7-pixel separator
        item = (geo.height - 6 - 7) // 2
        x = geo.x + geo.width // 2
        return {"打开主界面": (x, geo.y + 3 + item // 2), "退出程序": (x, geo.y + 3 + item + 7 + item // 2)}

    def working_state(self, app, win, hide=True) -> harness.Geometry:
        """Types a time and Enter and (hide) hides with the tray button, which is enabled only
        in the working state."""
        origin = app.geometry(win)
        app.activate(win)
        app.click(origin.x + HOUR_BOX[0], origin.y + HOUR_BOX[1])
        app.type("23")
        app.click(origin.x + MINUTE_BOX[0], origin.y + MINUTE_BOX[1])
        app.type("59")
        app.key(None, "Return")
        time.sleep(0.3)
        if hide:
            self.hide(app, win, origin)
        return origin

    def hide(self, app, win, origin, tray_gone=False):
        app.click(origin.x + TRAY_BUTTON[0], origin.y + TRAY_BUTTON[1])
        if tray_gone:
            return self.assert_minimised(app, win)
        harness.wait_until(lambda: app.geometry(win).map_state != "IsViewable", 2, "the tray button to hide")
        self.assertNotIn(win, app.client_list(), "a hidden window kept its taskbar entry")

    def assert_shown(self, app, win, origin):
        harness.wait_until(lambda: app.geometry(win).map_state == "IsViewable", 5, "the window to come back")
        g = app.geometry(win)
        self.assertEqual((g.x, g.y), (origin.x, origin.y), "it came back elsewhere")
        self.assertEqual(app.wm_state(win), "Normal")
        self.assertTrue(app.has_taskbar_entry(win))
        harness.wait_until(lambda: app.active_window() == win, 5, "the window to be activated")

    def hidden_in_the_notification_area(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        return desk, app, win, road, self.working_state(app, win)

    def assert_minimised(self, app, win):
        harness.wait_until(lambda: app.wm_state(win) == "Iconic", 5, "the window to be minimised")
        self.assertNotEqual(app.geometry(win).map_state, "IsViewable")
        self.assertIn("_NET_WM_STATE_HIDDEN", app.net_wm_state(win))
        self.assertTrue(app.has_taskbar_entry(win), "minimised without its taskbar entry")


class HostComesAndGoes(WindowSteps):
    """A notification area that goes away while the window is hidden in it."""

    def test_host_gone_while_hidden_and_not_back_the_window_returns(self):
        desk, app, win, road, origin = self.hidden_in_the_notification_area()
        desk.tray.stop()
        harness.wait_until(lambda: app.geometry(win).map_state == "IsViewable", AREA_WAIT + 1,
                           "the window to come back without a notification area")
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin, tray_gone=True)  # no area now: the tray button minimises

    def test_host_restarted_at_once_keeps_the_window_hidden(self):
        desk, app, win, road, origin = self.hidden_in_the_notification_area()
        desk.tray.stop()
        desk.tray.__enter__()
        road.wait_icon()
        time.sleep(AREA_WAIT + 1)
        self.assertNotEqual(app.geometry(win).map_state, "IsViewable", "the window came back with the icon there")
        road.left_click()
        self.assert_shown(app, win, origin)


class TrayTests(HostComesAndGoes):
    """The same checks on each road."""

    # -- with the window shown (any state)

    def test_exit_from_the_popup_at_the_cursor(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        cursor = road.right_click()
        popup = self.popup(app, road)
        time.sleep(0.3)
        self.assertEqual(self.popups(app, road), [popup], "a second popup (Qt's own menu) opened")
        geo = app.geometry(popup)
        # top-right corner 5 pixels left of and above the cursor
        self.assertEqual((geo.x + geo.width, geo.y), (cursor[0] - 5, cursor[1] - 5), geo)
        app.run(["xdotool", "mousemove", "--sync", *map(str, self.item_centres(geo)["打开主界面"])])
        time.sleep(0.3)  # the highlighted item in the picture
        shot = app.screenshot(f"tray-popup-{self.KIND}.png",
                              (max(geo.x - 8, 0), max(geo.y - 8, 0), geo.width + 40, geo.height + 24))
        app.enlarge(shot, 3)
        app.click(*self.item_centres(geo)["退出程序"])
        self.assertEqual(app.wait_exit(10), 0)
        if self.KIND == "sni":
            harness.wait_until(lambda: not road.icon_present(), 5, "the item to leave the watcher")

    def test_right_button_on_an_item_chooses_nothing(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        road.right_click()
        popup = self.popup(app, road)
        app.click(*self.item_centres(app.geometry(popup))["退出程序"], button=3)
        time.sleep(0.5)
        self.assertTrue(app.alive(), "a right click on 退出程序 ended the program")
        self.assertTrue(viewable(app, popup), "a right click on an item closed the popup")
        app.key(None, "Escape")
        harness.wait_until(lambda: not viewable(app, popup), 5, "Esc to close the popup")
        time.sleep(0.3)
        self.assertTrue(app.alive())

    def test_left_click_leaves_a_shown_window_shown(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        road.left_click()
        time.sleep(0.5)
        self.assertEqual(app.geometry(win).map_state, "IsViewable")
        self.assertEqual(app.wm_state(win), "Normal")

    def test_icon_appears_when_the_notification_area_comes_later_or_again(self):
        desk = self.desktop(tray=False)
        app, win, _ = self.start(desk)
        time.sleep(2)
        tray = TrayHost(desk.display, self.KIND, desk.env, desk.session_bus, scratch=desk.scratch,
                        logdir=desk.artifacts).__enter__()
        self.addCleanup(tray.stop)
        road = self.ROAD(desk, app, tray)
        road.wait_icon()
        tray.stop()
        time.sleep(0.5)
        tray.__enter__()
        road.wait_icon()

    # -- hide and return: the working state

    def test_hide_and_return_with_a_left_click(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        origin = self.working_state(app, win)
        road.left_click()
        self.assert_shown(app, win, origin)
        # the popup's 打开主界面 does the same
        self.hide(app, win, origin)
        road.right_click()
        popup = self.popup(app, road)
        app.click(*self.item_centres(app.geometry(popup))["打开主界面"])
        self.assert_shown(app, win, origin)

    def test_showing_a_minimised_window_leaves_it_minimised(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        origin = self.working_state(app, win, hide=False)
        app.click(origin.x + MINIMISE_BUTTON[0], origin.y + MINIMISE_BUTTON[1])
        self.assert_minimised(app, win)
        road.left_click()  # showing does not restore, and uses up the first showing
        time.sleep(0.5)
        self.assert_minimised(app, win)
        app.activate(win)  # the taskbar button
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin)
        road.left_click()
        self.assert_shown(app, win, origin)

    def test_first_return_from_the_tray_after_minimising_stays_minimised(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        origin = self.working_state(app, win, hide=False)
        app.click(origin.x + MINIMISE_BUTTON[0], origin.y + MINIMISE_BUTTON[1])
        self.assert_minimised(app, win)
        app.activate(win)  # the taskbar button
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin)
        road.left_click()
        self.assert_minimised(app, win)  # the first return after the load: on the taskbar only
        app.activate(win)
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin)
        road.left_click()
        self.assert_shown(app, win, origin)  # every later one normally


class XEmbed(TrayTests, unittest.TestCase):
    KIND = "xembed"
    ROAD = XEmbedRoad

    def test_press_alone_does_nothing_and_a_double_click_shows_once(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        origin = self.working_state(app, win)
        x, y = road.centre()
        app.run(["xdotool", "mousemove", "--sync", str(x), str(y), "mousedown", "1"])
        time.sleep(0.5)
        self.assertNotEqual(app.geometry(win).map_state, "IsViewable", "a press showed the window")
        app.run(["xdotool", "mouseup", "1"])
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin)
        app.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "--delay", "80", "1"])
        self.assert_shown(app, win, origin)
        time.sleep(0.5)
        self.assertEqual(app.geometry(win).map_state, "IsViewable", "the second click hid it again")


    def test_no_notification_area_the_tray_button_minimises(self):
        desk = self.desktop(tray=False)
        app, win, _ = self.start(desk)
        origin = self.working_state(app, win, hide=False)
        self.hide(app, win, origin, tray_gone=True)
        app.activate(win)  # the taskbar button
        self.assert_shown(app, win, origin)
        app.click(origin.x + CANCEL_BUTTON[0], origin.y + CANCEL_BUTTON[1])
        time.sleep(0.3)
        app.click(origin.x + TRAY_BUTTON[0], origin.y + TRAY_BUTTON[1])  # disabled again: the ready state
        time.sleep(0.5)
        self.assertEqual(app.geometry(win).map_state, "IsViewable")
        self.assertEqual(app.wm_state(win), "Normal")
        self.assertEqual(desk.logind.calls(), [])


class StatusNotifier(TrayTests, unittest.TestCase):
    KIND = "sni"
    ROAD = SniRoad

    def menu_host(self, desk):
        import dbus
        obj = desk.session_bus.connection().get_object(WATCHER, WATCHER_PATH, introspect=False)
        return dbus.Interface(obj, FAKE_HOST)

    def open_menu(self, desk) -> list[tuple]:
        """(label, type, enabled, visible) of the entries the panel would draw."""
        return [(str(label), str(kind), bool(enabled), bool(visible))
                for _, label, kind, enabled, visible in self.menu_host(desk).OpenMenu()]

    def test_published_menu_for_hosts_that_draw_it_themselves(self):
        desk = self.desktop()
        app, win, road = self.start(desk)
        road.wait_icon()
        origin = self.working_state(app, win)
        self.assertEqual(self.open_menu(desk), [("打开主界面", "standard", True, True),
                                                ("", "separator", True, True),
                                                ("退出程序", "standard", True, True)])
        self.assertEqual(self.popups(app, road), [], "showing the published menu opened the drawn popup")
        self.menu_host(desk).ClickMenuItem("打开主界面")
        self.assert_shown(app, win, origin)
        self.open_menu(desk)
        self.menu_host(desk).ClickMenuItem("退出程序")
        self.assertEqual(app.wait_exit(10), 0)


class XfceRoad(SniRoad):
    """xfce4-panel's status tray, the panel's only plugin at the left end of the top edge:
    real clicks on the icon it draws."""

    ICON = (12, 15)

    def left_click(self):
        self.app.click(*self.ICON)

    def right_click(self, cursor=None) -> tuple[int, int]:
        self.app.click(*self.ICON, button=3)
        return self.ICON


class XfcePanel(HostComesAndGoes, unittest.TestCase):
    """A host that draws the item's menu itself: a right click shows the panel's own menu,
    built from the item's D-Bus menu, and never calls ContextMenu."""

    KIND = "xfce"
    ROAD = XfceRoad

    def test_the_panels_menu_offers_the_popup_items(self):
        desk, app, win, road, origin = self.hidden_in_the_notification_area()
        road.left_click()  # Activate
        self.assert_shown(app, win, origin)
        self.hide(app, win, origin)
        self.choose(app, road, "打开主界面")
        self.assert_shown(app, win, origin)
        self.choose(app, road, "退出程序")
        self.assertEqual(app.wait_exit(10), 0)

    def choose(self, app, road, label):
        """Right-clicks the icon and clicks an entry of the menu the panel pops up."""
        before = set(app.search())
        road.right_click()
        def menu():
            new = [app.geometry(w) for w in app.search() if w not in before and w not in app.client_list()]
            shown = [g for g in new if g.x >= 0 and g.y >= 0]  # GTK keeps a window of its own off the screen
            return shown[0] if shown else None
        geo = harness.wait_until(menu, 5, "the panel's menu")
        self.assertEqual(self.popups(app, road), [], "the drawn popup opened as well")
        app.enlarge(app.screenshot(f"xfce-menu-{label}.png", (geo.x, geo.y, geo.width, geo.height)), 2)
        # two entries around a separator: 打开主界面 in the upper quarter, 退出程序 in the lower one
        y = geo.y + geo.height // 4 if label == "打开主界面" else geo.y + geo.height * 3 // 4
        app.click(geo.x + geo.width // 2, y)


if __name__ == "__main__":
    harness.main()
