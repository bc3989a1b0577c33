// Runs the tests inside one application object on Qt's offscreen platform.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/bus_redirect.h"

int main(int argc, char** argv) {
  quellor::testing::RedirectBuses();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
