/*
 * Turns handlers with differing parameter lists into one table of uniform entries, each a name and
 * a function that takes the event's arguments. A handler's slot is its position in
 * QUELLOR_HANDLERS, so reordering that list changes what the form data's offsets reach.
 */
#include "scheduler/handler_table.h"

#include <utility>

#include "forms/handler_slots.h"
#include "scheduler/handlers.h"

namespace quellor::scheduler {
namespace {

using platform::EventArgs;
using platform::HandlerEntry;

// The handler's parameters take the event's arguments in order; a missing one is 0.
template <auto Handler, typename... Params>
void Invoke(void (*)(Params...), EventArgs args) {
  const auto call = [args]<size_t... I>(std::index_sequence<I...>) { Handler((I < args.size() ? args[I] : 0)...); };
  call(std::index_sequence_for<Params...>());
}

template <auto Handler>
constexpr HandlerEntry Entry(const char* name) {
  return {name, [](EventArgs args) { Invoke<Handler>(Handler, args); }};
}

#define QUELLOR_HANDLER_ENTRY(name) Entry<&name>(#name),
constexpr HandlerEntry kEntries[] = {QUELLOR_HANDLERS(QUELLOR_HANDLER_ENTRY)};
#undef QUELLOR_HANDLER_ENTRY

}  // namespace

const platform::HandlerTable kHandlerTable{static_cast<uint32_t>(std::size(kEntries)), kEntries};

}  // namespace quellor::scheduler
