#!/usr/bin/python3
"""A minimal org.kde.StatusNotifierWatcher for the e2e tests, on the session bus it is given.

It counts as its own host (IsStatusNotifierHostRegistered is true from the start, which
is what Qt asks before it picks the StatusNotifierItem road), records every
RegisterStatusNotifierItem call and forgets an item when its owner leaves the bus.

For the tests it adds the interface org.quellor.FakeTrayHost on the same object:
  Registrations() -> as    every registration so far, in order ("service/path")
  Activate(i x, i y)       calls Activate(x, y) on the newest registered item
  ContextMenu(i x, i y)    calls ContextMenu(x, y) on it
  SecondaryActivate(i x, i y)
  OpenMenu() -> a(issbb)   what a host that draws the item's menu itself does on a right
                           click: reads Menu, calls AboutToShow(0), GetLayout(0, -1, [])
                           and Event(0, "opened"); returns the top-level entries as
                           (id, label, type, enabled, visible); fails with NoMenu when the
                           item publishes none (/NO_DBUSMENU)
  ClickMenuItem(s label)   Event(id, "clicked", …) on the entry of the last OpenMenu with
                           that label, then Event(0, "closed")
The calls on the item other than those of the menu are made without waiting for their
reply: the program answers a ContextMenu only once its popup has closed.

Run with /usr/bin/python3 (python3-dbus, python3-gi); DBUS_SESSION_BUS_ADDRESS names the bus.
"""

import signal
import sys
import time

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
TEST_IFACE = "org.quellor.FakeTrayHost"
MENU_IFACE = "com.canonical.dbusmenu"
NO_MENU = "/NO_DBUSMENU"
PROPS_IFACE = "org.freedesktop.DBus.Properties"

# python-dbus leaves properties out of its introspection data, and Qt reads the watcher's
# properties through an interface built from that data: so the watcher describes itself.
INTROSPECTION = f"""<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml" type="s" direction="out"/></method>
  </interface>
  <interface name="{PROPS_IFACE}">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{{sv}}" direction="out"/></method>
  </interface>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
  <interface name="{TEST_IFACE}">
    <method name="Registrations"><arg type="as" direction="out"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="OpenMenu"><arg type="a(issbb)" direction="out"/></method>
    <method name="ClickMenuItem"><arg type="s" direction="in"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, WATCHER_PATH)
        self.bus = bus
        self.items = []          # "service/path" of the registered items, oldest first
        self.registrations = []  # every registration call, kept for the tests
        self.menu = None         # (service, menu path, {label: id}) of the last OpenMenu
        bus.add_signal_receiver(self._owner_changed, "NameOwnerChanged", "org.freedesktop.DBus",
                                "org.freedesktop.DBus", "/org/freedesktop/DBus")

    @dbus.service.method("org.freedesktop.DBus.Introspectable", in_signature="", out_signature="s")
    def Introspect(self):
        return INTROSPECTION

    # -- org.kde.StatusNotifierWatcher
    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # a bus name (the item at /StatusNotifierItem) or an object path of the sender
        entry = f"{sender}{service}" if service.startswith("/") else f"{service}/StatusNotifierItem"
        self.registrations.append(entry)
        log(f"RegisterStatusNotifierItem {service!r} from {sender} -> {entry}")
        if entry not in self.items:
            self.items.append(entry)
            self.StatusNotifierItemRegistered(entry)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        log(f"RegisterStatusNotifierHost {service!r}")

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, entry):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, entry):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.method(PROPS_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != WATCHER:
            return {}
        return {"RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
                "IsStatusNotifierHostRegistered": dbus.Boolean(True),
                "ProtocolVersion": dbus.Int32(0)}

    def _owner_changed(self, name, old, new):
        if new:
            return
        for entry in [e for e in self.items if e.split("/", 1)[0] == name]:
            self.items.remove(entry)
            log(f"item gone: {entry}")
            self.StatusNotifierItemUnregistered(entry)

    # -- what the tests drive
    @dbus.service.method(TEST_IFACE, in_signature="", out_signature="as")
    def Registrations(self):
        return dbus.Array(self.registrations, signature="s")

    @dbus.service.method(TEST_IFACE, in_signature="ii", out_signature="")
    def Activate(self, x, y):
        self._call_item("Activate", x, y)

    @dbus.service.method(TEST_IFACE, in_signature="ii", out_signature="")
    def ContextMenu(self, x, y):
        self._call_item("ContextMenu", x, y)

    @dbus.service.method(TEST_IFACE, in_signature="ii", out_signature="")
    def SecondaryActivate(self, x, y):
        self._call_item("SecondaryActivate", x, y)

    @dbus.service.method(TEST_IFACE, in_signature="", out_signature="a(issbb)")
    def OpenMenu(self):
        service, item = self._newest_item()
        path = str(item.Get(ITEM_IFACE, "Menu", dbus_interface=PROPS_IFACE, timeout=5))
        log(f"Menu of {service} is {path}")
        if path == NO_MENU:
            raise dbus.exceptions.DBusException("the item publishes no menu", name=f"{TEST_IFACE}.NoMenu")
        menu = dbus.Interface(self.bus.get_object(service, path, introspect=False), MENU_IFACE)
        menu.AboutToShow(dbus.Int32(0), timeout=5)
        _revision, (_root, _props, children) = menu.GetLayout(
            dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"), timeout=5)
        self._event(menu, 0, "opened")
        entries = []
        for child in children:
            item_id, props = int(child[0]), child[1]
            entries.append((item_id, str(props.get("label", "")), str(props.get("type", "standard")),
                            bool(props.get("enabled", True)), bool(props.get("visible", True))))
        log(f"menu layout: {entries}")
        self.menu = (service, path, {label: item_id for item_id, label, *_ in entries if label})
        return dbus.Array(entries, signature="(issbb)")

    @dbus.service.method(TEST_IFACE, in_signature="s", out_signature="")
    def ClickMenuItem(self, label):
        if self.menu is None or label not in self.menu[2]:
            raise dbus.exceptions.DBusException(f"no menu entry {label!r}", name=f"{TEST_IFACE}.NoEntry")
        service, path, ids = self.menu
        menu = dbus.Interface(self.bus.get_object(service, path, introspect=False), MENU_IFACE)
        self._event(menu, ids[label], "clicked")
        self._event(menu, 0, "closed")

    @staticmethod
    def _event(menu, item_id, event):
        log(f"Event({item_id}, {event!r})")
        menu.get_dbus_method("Event")(dbus.Int32(item_id), event, dbus.Int32(0, variant_level=1),
                                      dbus.UInt32(int(time.time())), signature="isvu",
                                      reply_handler=lambda: None,
                                      error_handler=lambda err: log(f"Event {event} failed: {err}"))

    def _newest_item(self):
        if not self.items:
            raise dbus.exceptions.DBusException("no item registered", name=f"{TEST_IFACE}.NoItem")
        service, path = self.items[-1].split("/", 1)
        return service, self.bus.get_object(service, "/" + path, introspect=False)

    def _call_item(self, method, x, y):
        service, item = self._newest_item()
        path = item.object_path.lstrip("/")
        log(f"{method}({x}, {y}) -> {service}/{path}")
        item.get_dbus_method(method, ITEM_IFACE)(
            dbus.Int32(x), dbus.Int32(y), timeout=600,
            reply_handler=lambda: log(f"{method} answered"),
            error_handler=lambda err: log(f"{method} failed: {err}"))


def log(text):
    print(f"fake-sni-watcher: {text}", flush=True)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, loop.quit)
    log(f"owning {WATCHER}")
    loop.run()
    del name, watcher
    return 0


if __name__ == "__main__":
    sys.exit(main())
