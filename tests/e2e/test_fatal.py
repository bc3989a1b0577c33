"""A form that cannot be loaded: the program says so in a message box, never shows
its window, and exits with 255 once the box is closed.

build/tests/quellor_broken_form runs the real start-up on a deliberately broken
form; its argument picks the fault."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import harness  # noqa: E402
from harness import ClientWatch, Desktop  # noqa: E402

BROKEN = harness.binary("QUELLOR_BROKEN_BIN", harness.REPO / "build" / "tests" / "quellor_broken_form")


class BrokenForm(unittest.TestCase):
    # argument -> what the box says after "错误信息："
    CASES = [("no-main-window", "载入启动窗口失败"),
             ("truncated", "载入窗口模板数据段出错!")]

    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(1024, 768, tray="xembed", a11y=True, name=cls.__qualname__).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def test_error_box_then_exit_255(self):
        for fault, reason in self.CASES:
            with self.subTest(fault=fault), ClientWatch(self.desk.tools) as watch:
                app = self.desk.app(BROKEN, args=[fault], name=f"broken-{fault}")
                self.addCleanup(app.stop)
                box = app.window_named("^错误$")
                self.assertEqual(app.title(box), "错误")
                geo = app.geometry(app.frame_of(box))
                app.screenshot(f"error-box-{fault}.png", (geo.x, geo.y, geo.width, geo.height))

                tree = self.desk.a11y.wait_for_text(
                    app.pid, lambda t: any("运行时出错!" in name for _, name in t), "the error text")
                text = next(name for _, name in tree if "运行时出错!" in name)
                # a line break at the very end shows as nothing, so it is no fault
                self.assertEqual(text.rstrip("\n"), f"运行时出错!\n\n错误信息：{reason}")

                app.key(box, "Return")
                self.assertEqual(app.wait_exit(10), 255)
                self.assertNotIn("Quellor", watch.titles(), "the main window was shown after all")


if __name__ == "__main__":
    harness.main()
