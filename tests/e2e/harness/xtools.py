"""Input through XTEST (xdotool) and what the X server tells of windows (xprop, xwininfo,
ImageMagick), against one display."""

from __future__ import annotations

import re
import subprocess
from dataclasses import dataclass
from pathlib import Path

from .common import CONVERT, DEFAULT_TIMEOUT, HarnessError, IMPORT, _die_with_parent, wait_until


# ---------------------------------------------------------------------------
# X tools run against one display

class XTools:
    """xdotool, xprop, xwininfo and ImageMagick against one display, each call with a deadline."""

    def __init__(self, display: str, env: dict, artifacts: Path):
        self.display = display
        self.env = dict(env, DISPLAY=display)
        self.artifacts = artifacts

    def run(self, argv: list[str], timeout: float = DEFAULT_TIMEOUT, check: bool = True,
            binary_output: bool = False):
        try:
            res = subprocess.run([str(a) for a in argv], env=self.env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=timeout, text=not binary_output,
                                 preexec_fn=_die_with_parent)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{argv[0]} took longer than {timeout:g} s: {argv}") from None
        if check and res.returncode != 0:
            err = res.stderr if isinstance(res.stderr, str) else res.stderr.decode(errors="replace")
            raise HarnessError(f"{argv} failed ({res.returncode}): {err.strip()}")
        return res

    # -- finding windows
    def search(self, *, pid: int | None = None, name: str | None = None, visible: bool = True,
               sync: bool = False, timeout: float = DEFAULT_TIMEOUT) -> list[int]:
        """xdotool search; name is a regular expression on the window title."""
        argv = ["xdotool", "search"]
        if sync:
            argv.append("--sync")
        if visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--pid", str(pid)]
        if name is not None:
            argv += ["--name", name]
        elif pid is None:
            argv += ["--name", ""]
        res = self.run(argv, timeout=timeout, check=False)
        return [int(line) for line in res.stdout.split()]

    def client_list(self) -> list[int]:
        """_NET_CLIENT_LIST of the window manager: the windows it manages, oldest first."""
        out = self.xprop_root("_NET_CLIENT_LIST")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-fA-F]+", out.split("#", 1)[-1])] if "#" in out else []

    # -- properties
    def xprop(self, win: int, *props: str) -> str:
        return self.run(["xprop", "-id", str(win), *props], check=False).stdout

    def xprop_root(self, *props: str) -> str:
        return self.run(["xprop", "-root", *props], check=False).stdout

    def title(self, win: int) -> str | None:
        out = self.xprop(win, "-notype", "_NET_WM_NAME")
        m = re.search(r'= "(.*)"\s*$', out, re.S)
        return _unescape(m.group(1)) if m else None

    def net_wm_state(self, win: int) -> set[str]:
        out = self.xprop(win, "-notype", "_NET_WM_STATE")
        return set(re.findall(r"_NET_WM_STATE_[A-Z_]+", out))

    def transient_for(self, win: int) -> int | None:
        m = re.search(r"window id # (0x[0-9a-fA-F]+)", self.xprop(win, "WM_TRANSIENT_FOR"))
        return int(m.group(1), 16) if m else None

    def wm_state(self, win: int) -> str | None:
        """ICCCM WM_STATE as xprop spells it: 'Normal', 'Iconic', 'Withdrawn' (None: not set)."""
        m = re.search(r"window state: (\w+)", self.xprop(win, "WM_STATE"))
        return m.group(1) if m else None

    def frame_extents(self, win: int) -> tuple[int, ...] | None:
        """_NET_FRAME_EXTENTS (left, right, top, bottom) the WM put around win."""
        m = re.search(r"= ([\d, ]+)$", self.xprop(win, "_NET_FRAME_EXTENTS").strip())
        return tuple(int(v) for v in m.group(1).split(",")) if m else None

    def has_taskbar_entry(self, win: int) -> bool:
        """What a taskbar shows: managed, not _NET_WM_STATE_SKIP_TASKBAR, not transient-for."""
        return (win in self.client_list()
                and "_NET_WM_STATE_SKIP_TASKBAR" not in self.net_wm_state(win)
                and self.transient_for(win) is None)

    def geometry(self, win: int) -> "Geometry":
        out = self.run(["xwininfo", "-id", str(win)]).stdout
        def field(label):
            m = re.search(rf"^\s*{label}:\s*(\S+)", out, re.M)
            if not m:
                raise HarnessError(f"xwininfo gave no '{label}' for {win:#x}:\n{out}")
            return m.group(1)
        return Geometry(int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                        int(field("Width")), int(field("Height")), field("Map State"))

    def parent_chain(self, win: int) -> list[int]:
        """win's ancestors, nearest first, up to (not including) the root."""
        chain = []
        for _ in range(32):
            out = self.run(["xwininfo", "-children", "-id", str(win)], check=False).stdout
            m = re.search(r"Parent window id: (0x[0-9a-fA-F]+)( \(the root window\))?", out)
            if not m or m.group(2):
                break
            win = int(m.group(1), 16)
            chain.append(win)
        return chain

    def frame_of(self, win: int) -> int:
        """The WM's frame around win (its ancestor just below the root), or win itself."""
        chain = self.parent_chain(win)
        return chain[-1] if chain else win

    # -- input (XTEST, as a person's keyboard and mouse)
    def activate(self, win: int, timeout: float = DEFAULT_TIMEOUT):
        self.run(["xdotool", "windowactivate", "--sync", str(win)], timeout=timeout)
        wait_until(lambda: self.active_window() == win, timeout, f"window {win:#x} to be active")

    def active_window(self) -> int | None:
        m = re.search(r"window id # (0x[0-9a-fA-F]+)", self.xprop_root("_NET_ACTIVE_WINDOW"))
        return int(m.group(1), 16) if m else None

    def key(self, win: int | None, *keys: str):
        """Activates win (when given) and presses keys through XTEST to the focused window."""
        if win is not None:
            self.activate(win)
        self.run(["xdotool", "key", "--delay", "40", *keys])

    def type(self, text: str):
        self.run(["xdotool", "type", "--delay", "40", "--", text])

    def click(self, x: int, y: int, button: int = 1):
        # no --sync: it waits for a pointer motion that never comes when the pointer is already there
        self.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)])

    # -- pictures
    def screenshot(self, name: str, region: tuple[int, int, int, int] | None = None) -> Path:
        """Saves the screen, or region (x, y, w, h) of it, into the artifacts folder."""
        path = self.artifacts / name
        argv = [IMPORT, "-window", "root"]
        if region:
            x, y, w, h = region
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        self.run(argv + [str(path)], timeout=20)
        return path

    def enlarge(self, path: Path, factor: int = 4) -> Path:
        """A copy scaled by factor without smoothing, for looking at pixels."""
        out = path.with_name(f"{path.stem}-x{factor}{path.suffix}")
        self.run([CONVERT, str(path), "-filter", "point", "-resize", f"{factor * 100}%", str(out)], timeout=20)
        return out

    def pixels(self, region: tuple[int, int, int, int]) -> bytes:
        """Raw 8-bit RGB of region (x, y, w, h) of the screen."""
        x, y, w, h = region
        res = self.run([IMPORT, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                        "-depth", "8", "rgb:-"], timeout=20, binary_output=True)
        if len(res.stdout) != w * h * 3:
            raise HarnessError(f"import gave {len(res.stdout)} bytes for a {w}x{h} crop")
        return res.stdout

    def non_white_pixels(self, region: tuple[int, int, int, int], threshold: int = 230) -> int:
        """Pixels of region with any channel below threshold: ink on a white background."""
        data = self.pixels(region)
        return sum(1 for i in range(0, len(data), 3) if min(data[i:i + 3]) < threshold)


def _unescape(text: str) -> str:
    # xprop escapes quotes and backslashes in strings
    return re.sub(r"\\(.)", r"\1", text)


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int
    map_state: str  # xwininfo's: IsViewable, IsUnMapped, IsUnviewable
