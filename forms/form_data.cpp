#include "forms/form_data.h"

#include "platform/form_data_io.h"

namespace quellor::forms {

const std::string& FormData() {
  // Both templates are built and written together; the returned reference stays valid afterwards.
  static const std::string bytes = platform::WriteFormData({MainWindowTemplate(), MessageDialogTemplate()});
  return bytes;
}

}  // namespace quellor::forms
