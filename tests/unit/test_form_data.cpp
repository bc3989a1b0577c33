// The form data: what the program lays down reads back whole; broken data is an error, never a crash.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "forms/form_data.h"
#include "forms/handler_slots.h"
#include "forms/ids.h"
#include "platform/fatal.h"
#include "platform/form_data_io.h"
#include "platform/gbk.h"
#include "platform/loaded_window.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"
#include "platform/unit.h"
#include "program/program_header.h"
#include "scheduler/handler_table.h"
#include "tests/support/seams.h"

namespace quellor::platform {
namespace {

using Windows = std::vector<WindowTemplate>;

// The bounds the reader checks serials and handler offsets against are the program's own, so the
// broken rows below depend on them: serial 0x100b9 has to be above the highest one.
FormDataLimits Limits() { return {forms::kHighestRecordSerial, &scheduler::kHandlerTable}; }

std::variant<Windows, FormDataError> Read(const std::string& bytes) {
  return ReadFormData({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, Limits());
}

// A read error is recorded as a failure and gives an empty list, so callers must assert the size
// before they index into it.
Windows ReadOrFail(const std::string& bytes) {
  auto read = Read(bytes);
  if (auto* e = std::get_if<FormDataError>(&read)) ADD_FAILURE() << e->Describe();
  return std::holds_alternative<Windows>(read) ? std::get<Windows>(read) : Windows{};
}

// Every field of a template, one per line, for comparisons that show where two differ.
std::string Dump(const WindowTemplate& t) {
  // The stream stays in hex after the first line, so coordinates and counts print in hex too, and
  // a 32-bit -1 comes out as ffffffff.
  std::ostringstream out;
  out << std::hex << "window " << t.windowId.value << " " << t.secondId << "\n";
  for (const RecordTemplate& r : t.records) {
    out << "record " << r.id.value << " type " << static_cast<uint32_t>(r.type) << " name " << r.name << " at "
        << r.left << "," << r.top << " " << r.width << "x" << r.height << " flags " << r.visible << r.disabled
        << r.tabStop << " tab " << r.tabOrder << " cursor " << r.cursor << " level " << r.menuLevel << "\n";
    for (const EventBinding& b : r.events) out << "  event " << b.event << " -> " << b.handlerOffset << "\n";
    for (const auto& [index, v] : r.properties) {
      out << "  property " << index << " kind " << static_cast<uint32_t>(v.kind) << ": ";
      switch (v.kind) {
        case ValueKind::Integer: out << v.integer; break;
        case ValueKind::Text:
        // Hex keeps zero bytes and GBK bytes visible, so two texts that differ only after an
        // embedded zero still dump differently.
        case ValueKind::Bytes: out << QByteArray::fromStdString(v.bytes).toHex().toStdString(); break;
        case ValueKind::Font:
          out << v.font.height << " " << v.font.weight << " " << v.font.charset << " style " << v.font.italic
              << v.font.underline << v.font.strikeOut << " face " << v.font.face;
          break;
        case ValueKind::TextList:
          for (const std::string& item : v.list) out << "[" << item << "]";
          break;
      }
      out << "\n";
    }
  }
  return out.str();
}

TEST(FormData, TheProgramsTemplatesReadBackWhole) {
  const Windows windows = ReadOrFail(forms::FormData());
  ASSERT_EQ(windows.size(), 2u);
  const WindowTemplate& main = windows[0];
  EXPECT_EQ(main.windowId, forms::MainWindow);
  EXPECT_EQ(main.secondId, 0x1901000au);
  // Comparing dumps shows that writing and reading agree with the template. It could not show a
  // mistake in the template itself, which is why the lines below also check chosen fields against
  // literal values.
  EXPECT_EQ(Dump(main), Dump(forms::MainWindowTemplate()));
  ASSERT_EQ(main.records.size(), 29u);
  const RecordTemplate& confirm = main.records[14];
  EXPECT_EQ(FromGbk(confirm.name), QString::fromUtf8("确认按钮"));
  EXPECT_EQ(confirm.type, DataTypeCode::SuperBtn);
  EXPECT_EQ(confirm.tabOrder, 3);
  EXPECT_EQ(confirm.cursor, kSystemCursorHand);
  // HandlerFor returns a pointer that the next line dereferences, so a missing binding has to stop
  // the test here.
  ASSERT_NE(confirm.HandlerFor(0), nullptr);
  EXPECT_STREQ(confirm.HandlerFor(0)->name, "OnConfirmClicked");
  EXPECT_STREQ(main.records[25].HandlerFor(kKeyReleasedEvent)->name, "OnMinuteBoxKeyUp");

  const WindowTemplate& dialog = windows[1];
  EXPECT_EQ(Dump(dialog), Dump(forms::MessageDialogTemplate()));
  EXPECT_EQ(dialog.windowId, forms::MessageDialog);
  EXPECT_EQ(dialog.secondId, 0x190100a4u);
  ASSERT_EQ(dialog.records.size(), 9u);
  EXPECT_EQ(dialog.records[0].id, forms::MessageDialogRecord);
  EXPECT_STREQ(dialog.records[0].HandlerFor(0)->name, "OnMessageDialogCreated");
}

// The main window with every field of every record and every value moved off what it holds;
// `style` turns the font style bits, so that over the eight turns each font has every mix.
WindowTemplate EveryFieldSet(uint32_t style) {
  WindowTemplate t = forms::MainWindowTemplate();
  t.secondId = 0x8badf00d;
  // The counter goes up for each record and again for each property, so neighbours hold different
  // numbers and a reader that shifts or swaps them is noticed. The first record gets k = 1: left
  // -1, top 1001, width 2, height 3 and a name ending in "~1"; its first property then uses k = 2.
  int32_t k = 0;
  for (RecordTemplate& r : t.records) {
    ++k;
    r.name += "~" + std::to_string(k);
    r.left = -k, r.top = 1000 + k, r.width = 2 * k, r.height = 3 * k;
    r.visible = !r.visible, r.disabled = !r.disabled, r.tabStop = !r.tabStop;
    r.tabOrder = 7 * k, r.cursor = kSystemCursorHand + k, r.menuLevel = k % 4;
    for (auto& [index, v] : r.properties) {
      ++k;
      switch (v.kind) {
        case ValueKind::Integer: v.integer = -k * 1000; break;
        case ValueKind::Text:
        // The length 2 is given because the literal contains a zero byte, where a plain C string
        // would end. Writing or reading the value as a C string would lose the 0xff and the number
        // after it.
        case ValueKind::Bytes: v.bytes += std::string("\0\xff", 2) + std::to_string(k); break;
        case ValueKind::Font: {
          // k is the same for a given font in every turn, so as `style` runs from 0 to 7 the sum
          // modulo 8 takes each value once. With k = 5, style 0 gives 5, which sets the first and
          // third flags, and style 3 gives 0, which sets none.
          const uint32_t bits = (style + k) % 8;
          v.font = {-k, 100 * k, k, (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, "face " + std::to_string(k)};
          break;
        }
        // The empty item checks that the list is stored by count and length: dropping it would
        // remove one "[]" from the dump.
        case ValueKind::TextList: v.list.insert(v.list.end(), {"", "item " + std::to_string(k)}); break;
      }
    }
  }
  return t;
}

TEST(FormData, ATemplateSettingEveryFieldReadsBackTheSame) {
  // EveryFieldSet changes values that are already in the template and never adds a new kind, so
  // the round trip covers only the kinds found there. The set collects them for the count after
  // the loop.
  std::set<ValueKind> kinds;
  for (uint32_t style = 0; style < 8; ++style) {
    const WindowTemplate written = EveryFieldSet(style);
    for (const RecordTemplate& r : written.records)
      for (const auto& [index, v] : r.properties) kinds.insert(v.kind);
    // The template goes through the writer and the reader in turn, so a field that both of them
    // left out would still show, since the dump is compared with the template in memory.
    const Windows read = ReadOrFail(WriteFormData({written}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Dump(read[0]), Dump(written)) << "style turn " << style;
  }
  EXPECT_EQ(kinds.size(), 5u) << "a value kind the template does not hold goes untried";
}

TEST(FormData, TheHeaderDescribesOurOwnPoolAndFormData) {
  const ProgramHeader& header = program::ProgramHeader();
  EXPECT_EQ(header.buildKind, 3u);
  EXPECT_EQ(header.highestSerial, 0x100b8u);
  EXPECT_EQ(header.formDataSize, forms::FormData().size());
  // This compares addresses, not contents: the header must point at the very buffer that
  // FormData() returns, and an equal copy elsewhere would fail.
  EXPECT_EQ(header.formData, forms::FormData().data());
  EXPECT_GT(header.constantPoolSize, 0u);
  ASSERT_EQ(header.libraryCount, 5u);
  EXPECT_STREQ(header.libraries[0]->name, "core");
  EXPECT_STREQ(header.libraries[4]->name, "tray icon");
}

// Stand-ins for the program's handlers: the one in slot I notes I when it runs.
std::vector<int32_t> g_slotsRun;
// The slot number is a template argument, so each lambda needs no capture and can convert to the
// plain function pointer a handler entry holds. Expanding the pack gives one entry per slot, with
// entry 0 noting 0, entry 1 noting 1 and so on.
template <size_t... I>
constexpr auto NotingEntries(std::index_sequence<I...>) {
  return std::array<HandlerEntry, sizeof...(I)>{
      HandlerEntry{"noting", [](EventArgs) { g_slotsRun.push_back(static_cast<int32_t>(I)); }}...};
}
constexpr auto kNotingEntries =
    NotingEntries(std::make_index_sequence<static_cast<size_t>(forms::HandlerSlot::Count)>());
const HandlerTable kNotingTable{static_cast<uint32_t>(kNotingEntries.size()), kNotingEntries.data()};

// Raised on the loaded main window's units, every event its template binds runs the handler in
// the slot it names, once: the binding survives the form data and the load, on the right unit.
TEST(FormData, EveryBoundEventRunsTheHandlerItsTemplateNames) {
  // The template's offsets index both tables below, the noting one when an event runs and the real
  // one for the name in the message, so their sizes have to match.
  ASSERT_EQ(kNotingTable.count, scheduler::kHandlerTable.count);
  // This is a copy, so pointing handlerBase at the noting table leaves the program's own header as
  // it was. Being static, it also outlives the test body.
  static ProgramHeader header = program::ProgramHeader();
  header.handlerBase = &kNotingTable;
  std::optional<Runtime> runtime(std::in_place);
  SetFatalBoxForTesting([](const QString&, const QString& text) { ADD_FAILURE() << text.toStdString(); });
  SetProgramHeader(header);
  StartRuntime();
  LoadStartWindow(forms::MainWindow);
  LoadedWindow* main = Runtime::Get().FindLoaded(forms::MainWindow);
  ASSERT_NE(main, nullptr);
  int bound = 0;
  for (const RecordTemplate& record : forms::MainWindowTemplate().records) {
    for (const EventBinding& binding : record.events) {
      // An offset of -1 marks an event without a handler, and using it as an index would read
      // before the start of the table.
      if (binding.handlerOffset == -1) continue;
      const char* name = scheduler::kHandlerTable.entries[binding.handlerOffset].name;
      const Unit* unit = main->Find(record.id);
      ASSERT_NE(unit, nullptr) << std::hex << record.id.value;
      // Clearing just before the raise drops whatever ran during the load or for the previous
      // event. The comparison with a one-element list then fails if the handler runs twice, if
      // another one runs as well, or if none runs.
      g_slotsRun.clear();
      unit->RaiseEvent(binding.event);
      EXPECT_EQ(g_slotsRun, std::vector<int32_t>{binding.handlerOffset})
          << FromGbk(record.name).toStdString() << " event " << binding.event << " should run " << name;
      ++bound;
    }
  }
  // Without this check, a template that bound no events would pass with nothing tried.
  EXPECT_GT(bound, 0);
  // The runtime goes first, while the header and fatal box it was started with are still in place;
  // both are then put back for the tests that follow in this process.
  runtime.reset();
  SetFatalBoxForTesting({});
  SetProgramHeader(program::ProgramHeader());
}

// A fixture: the main window's template, spoilt by `spoil` before it is laid down.
std::string Spoilt(void (*spoil)(WindowTemplate&)) {
  // `spoil` works on a copy, so one row's damage does not reach the next. The rows also rely on
  // WriteFormData laying down a broken template as it stands, since it is the reader that has to
  // report the error.
  WindowTemplate main = forms::MainWindowTemplate();
  spoil(main);
  return WriteFormData({main});
}

RecordTemplate& MenuRecord(WindowTemplate& t) {
  for (RecordTemplate& r : t.records)
    if (r.type == DataTypeCode::Menu) return r;
  throw std::logic_error("the main window has no menu record");
}

void Put(std::string& bytes, size_t at, uint32_t v) {
  // Bytes are stored lowest first whatever the machine's own order: 0x100b9 becomes b9 00 01 00.
  // Get reads them back the same way.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}
uint32_t Get(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // The inner cast matters where char is signed: a byte of 0xb9 would otherwise widen to
  // 0xffffffb9 and set all the higher bits of the result.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// A fixture: the main window with its own record alone, holding its first two integer
// properties, so the data ends in (index, kind, value) twice; `spoil` edits those bytes.
std::string OwnRecordOnly(void (*spoil)(std::string&)) {
  WindowTemplate main = forms::MainWindowTemplate();
  RecordTemplate own = main.records[0];
  own.properties.clear();
  // Only integers are kept because each takes a fixed 12 bytes: index, kind and value, four bytes
  // each. Counted back from the end, the first property's index is at 24, the second's index at 12
  // and its kind at 8. Copying the index from 24 to 12 therefore stores one property twice.
  for (const auto& [index, value] : main.records[0].properties)
    if (value.kind == ValueKind::Integer && own.properties.size() < 2) own.properties.emplace(index, value);
  main.records = {own};
  std::string bytes = WriteFormData({main});
  spoil(bytes);
  return bytes;
}

TEST(FormData, BrokenTemplatesAreErrorsThatSayWhere) {
  // Rows pick records by position: records[8] is the Label 0x1601006b and records[14] the SuperBtn
  // 0x16010061, so reordering the template breaks the expected ids. Offset 18 must stay past the
  // last handler; if the table grows beyond it, that row needs a higher number.
  struct Row {
    const char* what;
    std::string bytes;
    const char* error;
    // This is 0 where the error concerns the data as a whole or a window, not one of its records.
    uint32_t record;
  } rows[] = {
      {"not form data", "QFD2", "not form data", 0},
      {"bytes after the end", forms::FormData() + "x", "bytes after the last window", 0},
      {"unknown unit type", Spoilt([](WindowTemplate& t) { t.records[8].type = DataTypeCode{0x10099}; }),
       "unknown unit type", 0x1601006b},
      {"duplicate record id", Spoilt([](WindowTemplate& t) { t.records[9].id = t.records[8].id; }),
       "duplicate record id", 0x1601006b},
      {"handler out of range", Spoilt([](WindowTemplate& t) { t.records[14].events[0].handlerOffset = 18; }),
       "handler offset out of range", 0x16010061},
      {"negative handler", Spoilt([](WindowTemplate& t) { t.records[14].events[0].handlerOffset = -2; }),
       "handler offset out of range", 0x16010061},
      {"property index out of range",
       Spoilt([](WindowTemplate& t) { t.records[8].properties[99] = StoredValue::Int(1); }),
       "property index out of range", 0x1601006b},
      {"property of the wrong kind",
       Spoilt([](WindowTemplate& t) { t.records[8].properties[8] = StoredValue::Int(1); }),
       "property value of the wrong kind", 0x1601006b},
      {"serial above the highest", Spoilt([](WindowTemplate& t) { t.records[8].id = RecordId{0x160100b9}; }),
       "record serial above the highest serial", 0x160100b9},
      {"event the type lacks", Spoilt([](WindowTemplate& t) {
         // Handler offset 0 is within the table, so the event index 3 is the only thing wrong with
         // this binding.
         t.records[8].events.push_back({3, 0});
       }),
       "event index out of range", 0x1601006b},
      {"no own record first", Spoilt([](WindowTemplate& t) { std::swap(t.records[0], t.records[1]); }),
       "the first record is not the window's own record", 0x16010095},
      {"a second window record", Spoilt([](WindowTemplate& t) { t.records[8].type = DataTypeCode::Window; }),
       "a second window record", 0x1601006b},
      {"menu item with a unit id", Spoilt([](WindowTemplate& t) { MenuRecord(t).id = RecordId{0x160100b0}; }),
       "menu item id of another kind", 0x160100b0},
      {"unit with a menu item id", Spoilt([](WindowTemplate& t) { t.records[8].id = RecordId{0x260100b0}; }),
       "unit id of another kind", 0x260100b0},
      {"window id of another kind", Spoilt([](WindowTemplate& t) { t.windowId = RecordId{0x160100b0}; }),
       "window id of another kind", 0},
      {"window serial above the highest", Spoilt([](WindowTemplate& t) { t.windowId = RecordId{0x520100b9}; }),
       "record serial above the highest serial", 0},
      {"two windows with one id", WriteFormData({forms::MainWindowTemplate(), forms::MainWindowTemplate()}),
       "duplicate record id", 0},
      {"window without records", Spoilt([](WindowTemplate& t) { t.records.clear(); }), "window without its own record",
       0},
      {"unknown value kind", OwnRecordOnly([](std::string& bytes) { Put(bytes, bytes.size() - 8, 9); }),
       "unknown value kind", forms::MainWindowRecord.value},
      {"property stored twice",
       OwnRecordOnly([](std::string& bytes) { Put(bytes, bytes.size() - 12, Get(bytes, bytes.size() - 24)); }),
       "property stored twice", forms::MainWindowRecord.value},
  };
  for (const Row& row : rows) {
    auto read = Read(row.bytes);
    // The assertion has to stop the test here, because std::get throws when the variant holds the
    // windows instead of an error.
    ASSERT_TRUE(std::holds_alternative<FormDataError>(read)) << row.what;
    const FormDataError& e = std::get<FormDataError>(read);
    EXPECT_EQ(e.what, row.error) << row.what;
    EXPECT_EQ(e.record, row.record) << row.what;
  }
}

// The more the reader has recognised, the more the message names. Index 8 of a Label and index 22
// of a SuperBtn both read as "caption", index 99 has no name and stays a number, and an unknown
// type leaves out the type and the property.
TEST(FormData, AnErrorNamesTheUnitTypeAndThePropertyWhereTheyAreKnown) {
  struct Row {
    void (*spoil)(WindowTemplate&);
    const char* description;
  } rows[] = {
      {[](WindowTemplate& t) { t.records[8].properties[8] = StoredValue::Int(1); },
       "property value of the wrong kind (window 0x52010001, Label record 0x1601006b, property caption)"},
      {[](WindowTemplate& t) { t.records[14].properties[22] = StoredValue::Int(1); },
       "property value of the wrong kind (window 0x52010001, SuperBtn record 0x16010061, property caption)"},
      {[](WindowTemplate& t) { t.records[8].properties[99] = StoredValue::Int(1); },
       "property index out of range (window 0x52010001, Label record 0x1601006b, property 99)"},
      {[](WindowTemplate& t) { t.records[8].type = DataTypeCode{0x10099}; },
       "unknown unit type (window 0x52010001, record 0x1601006b)"},
  };
  for (const Row& row : rows) {
    auto read = Read(Spoilt(row.spoil));
    ASSERT_TRUE(std::holds_alternative<FormDataError>(read)) << row.description;
    EXPECT_EQ(std::get<FormDataError>(read).Describe(), row.description);
  }
}

TEST(FormData, EveryTruncationIsAnErrorNeverACrash) {
  const std::string& whole = forms::FormData();
  // Every length below 64 is tried, and after that the step grows with the length: 2 from 64, 3
  // from 128. This keeps the run short on large data while testing the front densely. The full
  // length is left out, since it is valid.
  for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 64) {
    auto read = Read(whole.substr(0, cut));
    ASSERT_TRUE(std::holds_alternative<FormDataError>(read)) << "cut at " << cut;
  }
}

TEST(FormData, HugeCountsAreErrorsNotAllocations) {
  // A copy, taken afresh for the second case, so that each read meets one bad count only. Four
  // 0xff bytes make a count of 4294967295. The first window starts at byte 8 and its record count
  // is at 16.
  std::string bytes = forms::FormData();
  std::memset(bytes.data() + 4, 0xff, 4);  // the window count
  EXPECT_TRUE(std::holds_alternative<FormDataError>(Read(bytes)));
  bytes = forms::FormData();
  std::memset(bytes.data() + 8 + 8, 0xff, 4);  // the first window's record count
  EXPECT_TRUE(std::holds_alternative<FormDataError>(Read(bytes)));
}

}  // namespace
}  // namespace quellor::platform
