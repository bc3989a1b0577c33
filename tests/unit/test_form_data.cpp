// The form data: what the program lays down reads back whole; broken data is an error, never a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "forms/form_data.h"
#include "forms/ids.h"
#include "program/program_header.h"
#include "platform/form_data_io.h"
#include "platform/gbk.h"
#include "forms/handler_slots.h"
#include "scheduler/handler_table.h"

namespace quellor::platform {
namespace {

using Windows = std::vector<WindowTemplate>;

FormDataLimits Limits() { return {forms::kHighestRecordSerial, &scheduler::kHandlerTable}; }

std::variant<Windows, FormDataError> Read(const std::string& bytes) {
  return ReadFormData({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, Limits());
}

Windows ReadOrFail(const std::string& bytes) {
  auto read = Read(bytes);
  if (auto* e = std::get_if<FormDataError>(&read)) ADD_FAILURE() << e->Describe();
  return std::holds_alternative<Windows>(read) ? std::get<Windows>(read) : Windows{};
}

TEST(FormData, TheProgramsTemplatesReadBackWhole) {
  const Windows windows = ReadOrFail(forms::FormData());
  ASSERT_EQ(windows.size(), 2u);
  const WindowTemplate& main = windows[0];
  EXPECT_EQ(main.windowId, forms::MainWindow);
  EXPECT_EQ(main.secondId, 0x1901000au);
  const uint32_t stored[] = {0x06010000, 0x16010095, 0x16010091, 0x1601008b, 0x26010087, 0x26010088, 0x26010089,
                             0x2601008a, 0x1601006b, 0x16010065, 0x16010066, 0x16010064, 0x16010063, 0x16010062,
                             0x16010061, 0x1601005c, 0x1601005b, 0x1601005a, 0x16010059, 0x16010045, 0x16010043,
                             0x16010042, 0x1601001f, 0x16010009, 0x16010007, 0x16010005, 0x16010004, 0x16010003,
                             0x16010002};
  ASSERT_EQ(main.records.size(), std::size(stored));
  for (size_t i = 0; i < std::size(stored); ++i) EXPECT_EQ(main.records[i].id.value, stored[i]) << i;
  const RecordTemplate& confirm = main.records[14];
  EXPECT_EQ(FromGbk(confirm.name), QString::fromUtf8("确认按钮"));
  EXPECT_EQ(confirm.type, DataTypeCode::SuperBtn);
  EXPECT_EQ(confirm.tabOrder, 3);
  EXPECT_EQ(confirm.cursor, kSystemCursorHand);
  ASSERT_NE(confirm.HandlerFor(0), nullptr);
  EXPECT_STREQ(confirm.HandlerFor(0)->name, "OnConfirmClicked");
  EXPECT_STREQ(main.records[25].HandlerFor(kKeyReleasedEvent)->name, "OnMinuteBoxKeyUp");

  const WindowTemplate& dialog = windows[1];
  EXPECT_EQ(dialog.windowId, forms::MessageDialog);
  EXPECT_EQ(dialog.secondId, 0x190100a4u);
  ASSERT_EQ(dialog.records.size(), 9u);
  EXPECT_EQ(dialog.records[0].id, forms::MessageDialogRecord);
  EXPECT_STREQ(dialog.records[0].HandlerFor(0)->name, "OnMessageDialogCreated");
}

TEST(FormData, TheHeaderDescribesOurOwnPoolAndFormData) {
  const ProgramHeader& header = program::ProgramHeader();
  EXPECT_EQ(header.buildKind, 3u);
  EXPECT_EQ(header.highestSerial, 0x100b8u);
  EXPECT_EQ(header.formDataSize, forms::FormData().size());
  EXPECT_EQ(header.formData, forms::FormData().data());
  EXPECT_GT(header.constantPoolSize, 0u);
  ASSERT_EQ(header.libraryCount, 5u);
  EXPECT_STREQ(header.libraries[0]->name, "core");
  EXPECT_STREQ(header.libraries[4]->name, "tray icon");
}

TEST(FormData, EachHandlerSlotHoldsItsHandler) {
  const char* names[] = {"OnActionSelected",     "OnTrayIconClicked",      "OnTrayIconRightClicked", "OnMinimizeClicked",
                         "OnCloseClicked",       "OnTrayButtonClicked",    "OnPauseResumeClicked",   "OnCancelClicked",
                         "OnConfirmClicked",     "OnClockTimerTick",       "OnCheckTimerTick",       "OnMinuteBoxKeyUp",
                         "OnHourBoxChanged",     "OnOpenMainWindowChosen", "OnExitChosen",           "OnMessageDialogCreated",
                         "OnDialogConfirmClicked", "OnDialogCancelClicked"};
  ASSERT_EQ(scheduler::kHandlerTable.count, std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_STREQ(scheduler::kHandlerTable.entries[i].name, names[i]);
}

// A fixture: the main window's template, spoilt by `spoil` before it is laid down.
std::string Spoilt(void (*spoil)(WindowTemplate&)) {
  WindowTemplate main = forms::MainWindowTemplate();
  spoil(main);
  return WriteFormData({main});
}

TEST(FormData, BrokenTemplatesAreErrorsThatSayWhere) {
  struct Row {
    const char* what;
    std::string bytes;
    const char* error;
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
      {"property of the wrong kind", Spoilt([](WindowTemplate& t) { t.records[8].properties[8] = StoredValue::Int(1); }),
       "property value of the wrong kind", 0x1601006b},
      {"serial above the highest", Spoilt([](WindowTemplate& t) { t.records[8].id = RecordId{0x160100b9}; }),
       "record serial above the highest serial", 0x160100b9},
      {"event the type lacks", Spoilt([](WindowTemplate& t) { t.records[8].events.push_back({3, 0}); }),
       "event index out of range", 0x1601006b},
      {"no own record first", Spoilt([](WindowTemplate& t) { std::swap(t.records[0], t.records[1]); }),
       "the first record is not the window's own record", 0x16010095},
  };
  for (const Row& row : rows) {
    auto read = Read(row.bytes);
    ASSERT_TRUE(std::holds_alternative<FormDataError>(read)) << row.what;
    const FormDataError& e = std::get<FormDataError>(read);
    EXPECT_EQ(e.what, row.error) << row.what;
    EXPECT_EQ(e.record, row.record) << row.what;
  }
}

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
  for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 64) {
    auto read = Read(whole.substr(0, cut));
    ASSERT_TRUE(std::holds_alternative<FormDataError>(read)) << "cut at " << cut;
  }
}

TEST(FormData, HugeCountsAreErrorsNotAllocations) {
  std::string bytes = forms::FormData();
  std::memset(bytes.data() + 4, 0xff, 4);  // the window count
  EXPECT_TRUE(std::holds_alternative<FormDataError>(Read(bytes)));
  bytes = forms::FormData();
  std::memset(bytes.data() + 8 + 8, 0xff, 4);  // the first window's record count
  EXPECT_TRUE(std::holds_alternative<FormDataError>(Read(bytes)));
}

}  // namespace
}  // namespace quellor::platform
