"""A few Xlib calls that no command-line tool offers (selection owners) and a fast
in-process poll for the startup benchmark."""

from __future__ import annotations

import ctypes
import ctypes.util
import time

from .common import HarnessError, wait_until


# ---------------------------------------------------------------------------
# a few Xlib calls that no command-line tool offers (selection owners) and a
# fast in-process poll for the startup benchmark

class Xlib:
    _lib = None

    class _Attrs(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                    ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    class _Image(ctypes.Structure):  # the head of XImage, up to the fields read here
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                    ("bits_per_pixel", ctypes.c_int)]

    IS_VIEWABLE = 2
    Z_PIXMAP = 2

    def __init__(self, display: str):
        lib = Xlib._load()
        self._x = lib
        self._dpy = lib.XOpenDisplay(display.encode())
        if not self._dpy:
            raise HarnessError(f"cannot open display {display}")
        self._root = lib.XDefaultRootWindow(self._dpy)
        self._atoms: dict[str, int] = {}

    @classmethod
    def _load(cls):
        if cls._lib is None:
            lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            lib.XDefaultRootWindow.restype = ctypes.c_ulong
            lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
            lib.XInternAtom.restype = ctypes.c_ulong
            lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            lib.XGetSelectionOwner.restype = ctypes.c_ulong
            lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XGetWindowProperty.argtypes = [
                ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
            lib.XFree.argtypes = [ctypes.c_void_p]
            lib.XCreateSimpleWindow.restype = ctypes.c_ulong
            lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                ctypes.c_ulong]
            lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XFlush.argtypes = [ctypes.c_void_p]
            lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                 ctypes.POINTER(Xlib._Attrs)]
            lib.XGetImage.restype = ctypes.POINTER(Xlib._Image)
            lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            # a window vanishing between two calls must not abort the runner
            handler_t = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
            cls._handler = handler_t(lambda dpy, ev: 0)
            lib.XSetErrorHandler.argtypes = [handler_t]
            lib.XSetErrorHandler(cls._handler)
            cls._lib = lib
        return cls._lib

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def atom(self, name: str) -> int:
        if name not in self._atoms:
            self._atoms[name] = self._x.XInternAtom(self._dpy, name.encode(), False)
        return self._atoms[name]

    def selection_owner(self, selection: str) -> int:
        return self._x.XGetSelectionOwner(self._dpy, self.atom(selection))

    def cardinals(self, window: int, prop: str) -> list[int]:
        """A 32-bit-format property (CARDINAL, WINDOW, ATOM) as a list of ints."""
        actual_type, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x.XGetWindowProperty(
            self._dpy, window, self.atom(prop), 0, 4096, False, 0, ctypes.byref(actual_type),
            ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return []
        try:
            if fmt.value != 32:
                return []
            return list((ctypes.c_ulong * count.value).from_address(data.value))
        finally:
            self._x.XFree(data)

    def map_state(self, window: int) -> int:
        attrs = Xlib._Attrs()
        if not self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)):
            return -1
        return attrs.map_state

    def window_bytes(self, window: int) -> bytes:
        """The window's own pixels as the server holds them (ZPixmap rows); b"" when it
        cannot be read, e.g. while it is not viewable."""
        attrs = Xlib._Attrs()
        if not self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs)) \
                or attrs.map_state != self.IS_VIEWABLE:
            return b""
        image = self._x.XGetImage(self._dpy, window, 0, 0, attrs.width, attrs.height, 0xffffffff,
                                  self.Z_PIXMAP)
        if not image:
            return b""
        try:
            head = image.contents
            return ctypes.string_at(head.data, head.bytes_per_line * head.height)
        finally:
            # XDestroyImage is a macro; for an image from XGetImage it frees the data and the struct
            self._x.XFree(image.contents.data)
            self._x.XFree(image)

    def wait_managing(self, timeout: float):
        """Waits until the WM manages a freshly mapped probe window. openbox owns WM_S0
        and announces itself some 50 ms before it redirects map requests; a window mapped
        in between is never managed, so a lost probe is replaced by a new one."""
        deadline = time.monotonic() + timeout
        while True:
            probe = self._x.XCreateSimpleWindow(self._dpy, self._root, 0, 0, 8, 8, 0, 0, 0)
            self._x.XMapWindow(self._dpy, probe)
            self._x.XFlush(self._dpy)
            try:
                wait_until(lambda: probe in self.cardinals(self._root, "_NET_CLIENT_LIST"),
                           min(0.5, max(0.0, deadline - time.monotonic())), "a probe window")
                return
            except HarnessError:
                if time.monotonic() >= deadline:
                    raise HarnessError(f"timed out after {timeout:g} s waiting for the window manager "
                                       "to manage a new window") from None
            finally:
                self._x.XDestroyWindow(self._dpy, probe)
                self._x.XFlush(self._dpy)

    def viewable_client_of(self, pid: int) -> int:
        """A window the WM manages for pid that is viewable, or 0."""
        for win in self.cardinals(self._root, "_NET_CLIENT_LIST"):
            if self.cardinals(win, "_NET_WM_PID")[:1] == [pid] and self.map_state(win) == self.IS_VIEWABLE:
                return win
        return 0
