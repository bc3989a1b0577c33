#include "platform/power/shutdown_services.h"

#include "platform/power/logind_services.h"

namespace quellor::platform {

namespace {
std::unique_ptr<ShutdownServices>& Instance() {
  static std::unique_ptr<ShutdownServices> instance;
  return instance;
}
}  // namespace

ShutdownServices& CurrentShutdownServices() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<LogindServices>();
  return *instance;
}

void SetShutdownServices(std::unique_ptr<ShutdownServices> services) {
  Instance() = std::move(services);
}

}  // namespace quellor::platform
