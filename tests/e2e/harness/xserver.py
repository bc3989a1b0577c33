"""The throw-away X server."""

from __future__ import annotations

import subprocess
from pathlib import Path

from .common import DEFAULT_TIMEOUT, _Service, base_env, wait_until


class XServer(_Service):
    """Xvfb on a display number it picks itself (-displayfd)."""

    def __init__(self, width: int = 1024, height: int = 768, depth: int = 24,
                 scratch: Path | None = None, logdir: Path | None = None, timeout: float = DEFAULT_TIMEOUT):
        super().__init__(scratch, logdir)
        self.width, self.height, self.depth, self.timeout = width, height, depth, timeout
        self.display: str | None = None

    def __enter__(self):
        self.display = ":" + self._start_and_read(
            f"Xvfb-{self.width}x{self.height}",
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0",
                        f"{self.width}x{self.height}x{self.depth}", "-nolisten", "tcp", "-noreset"],
            "Xvfb to report its display")
        env = base_env(self.scratch, self.display)
        try:
            wait_until(lambda: self._started("Xvfb") or subprocess.run(
                ["xdpyinfo"], env=env, capture_output=True, timeout=5).returncode == 0,
                self.timeout, f"Xvfb on {self.display} to answer")
        except BaseException:
            self.stop()
            raise
        return self
