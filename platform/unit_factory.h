#pragma once

#include <memory>

#include "platform/unit.h"

namespace quellor::platform {

// A unit of the record's type; the record's type is one the form reader accepted.
std::unique_ptr<Unit> CreateUnit(LoadedWindow& window, const RecordTemplate& record);

}  // namespace quellor::platform
