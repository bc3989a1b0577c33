// The form data's byte layout: written by the forms, read once by the runtime.
//
//   form data := "QFD1" u32:windows window*
//   window    := u32:id u32:secondId u32:records record*
//   record    := u32:id u32:type str:name i32:left i32:top i32:width i32:height
//                u32:flags(1 visible, 2 disabled, 4 tab stop) i32:tabOrder i32:cursor i32:menuLevel
//                u32:bindings (i32:event i32:handler)* u32:properties (i32:index u32:kind value)*
//   value     := i32 | str | str | font | u32:n str*      (by kind)
//   font      := i32:height i32:weight i32:charset u32:style(1 italic, 2 underline, 4 strike) str:face
//   str       := u32:length bytes
// All numbers little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/form_template.h"

namespace quellor::platform {

struct HandlerTable;

// Where reading stopped and why: the reader's one answer to data that is wrong.
struct FormDataError {
  std::string what;
  uint32_t window = 0;
  uint32_t record = 0;
  std::optional<int32_t> property{};
  const char* typeName = nullptr;      // the record's unit type, when it is one
  const char* propertyName = nullptr;  // the property's, when its type has it

  std::string Describe() const;
};

struct FormDataLimits {
  uint32_t highestSerial = 0;              // no record serial may exceed it
  const HandlerTable* handlers = nullptr;  // stored handler offsets index this table
};

std::string WriteFormData(const std::vector<WindowTemplate>& windows);
std::variant<std::vector<WindowTemplate>, FormDataError> ReadFormData(std::span<const unsigned char> bytes,
                                                                      const FormDataLimits& limits);

}  // namespace quellor::platform
