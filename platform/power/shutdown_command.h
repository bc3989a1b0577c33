// The shut-down command of the check handler: power off, restart, log off, standby or
// hibernate the computer through the shutdown services.
#pragma once

#include <cstdint>
#include <optional>

namespace quellor::platform {

// code: 1 power off (plain shutdown where power-off is unknown), 2 restart, 3 log off,
// 4 standby, 5 hibernate. force counts only when given and true. True when the request
// was made and the system accepted it; failures are silent.
bool ShutDownSystem(int32_t code, std::optional<bool> force = std::nullopt);

// Enables the shutdown privilege of the current process where the system has one.
bool EnableShutdownPrivilege();

}  // namespace quellor::platform
