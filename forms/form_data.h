// The program's window templates and their bytes as the runtime reads them.
#pragma once

#include <string>

#include "platform/form_template.h"

namespace quellor::forms {

using platform::WindowTemplate;

WindowTemplate MainWindowTemplate();
WindowTemplate MessageDialogTemplate();

// Laid down once, on first use.
const std::string& FormData();

}  // namespace quellor::forms
