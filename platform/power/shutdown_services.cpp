#include "platform/power/shutdown_services.h"

#include <cstdio>
#include <cstdlib>

namespace quellor::platform {

namespace {
std::unique_ptr<ShutdownServices>& Instance() {
  static std::unique_ptr<ShutdownServices> instance;
  return instance;
}
}  // namespace

ShutdownServices& CurrentShutdownServices() {
  auto& instance = Instance();
  if (!instance) {
    // Never a silent default: a test that forgot its fake would otherwise power the machine off.
    std::fputs(
        "quellor: the shut-down command was used with no shutdown services installed; nothing was "
        "sent (the application installs logind's, a test InstallRecordingServices())\n",
        stderr);
    std::abort();
  }
  return *instance;
}

void SetShutdownServices(std::unique_ptr<ShutdownServices> services) { Instance() = std::move(services); }

}  // namespace quellor::platform
