/*
 * Turns window templates into one flat byte string and back, refusing input that breaks the layout
 * or the rules for ids, types and handlers. WriteFormData walks windows, records, bindings and
 * properties in the order in which ReadFormData takes them, so a field added on one side must be
 * added at the same place on the other. Reading goes through Reader, whose failure flag is tested
 * before the values read are judged. A whole record then passes CheckRecord, and only after that
 * are its handler offsets turned into pointers.
 */
#include "platform/form_data_io.h"

#include <cstring>
#include <set>
#include <sstream>

#include "platform/program_header.h"
#include "platform/unit_types.h"

namespace quellor::platform {

// Parts that are zero or unset are left out, and the first one present opens the bracket: window
// 0x10, record 0x20 of a type named T and property 3 give " (window 0x10, T record 0x20, property
// 3)". Ids are in hex, a property without a name in decimal.
std::string FormDataError::Describe() const {
  std::ostringstream out;
  out << what << std::hex;
  if (window) out << " (window 0x" << window;
  if (record)
    out << (window ? ", " : " (") << (typeName ? typeName : "") << (typeName ? " " : "") << "record 0x" << record;
  if (property) {
    out << ((window || record) ? ", " : " (") << "property ";
    if (propertyName)
      out << propertyName;
    else
      out << std::dec << *property;
  }
  if (window || record || property) out << ")";
  return out.str();
}

namespace {
constexpr char kMagic[4] = {'Q', 'F', 'D', '1'};
// Bits of a record's flags word; those on the next line belong to a font's style word, so the
// equal values do not clash.
constexpr uint32_t kVisible = 1, kDisabled = 2, kTabStop = 4;
constexpr uint32_t kItalic = 1, kUnderline = 2, kStrikeOut = 4;
// The fewest bytes a window (id, second id, record count) and a record (its fixed fields, an
// empty name, no bindings and no properties) take.
constexpr size_t kMinWindowSize = 12, kMinRecordSize = 52;

class Writer {
 public:
  // Shifting puts the lowest byte first on any host: 0x0102 goes out as 02 01 00 00.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xff);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  void Raw(const char* p, size_t n) { out_.append(p, n); }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The kind is not written here: the caller puts it before the value, and ReadValue needs it to
// know what follows.
void WriteValue(Writer& w, const StoredValue& v) {
  switch (v.kind) {
    case ValueKind::Integer: w.I32(v.integer); break;
    case ValueKind::Text:
    case ValueKind::Bytes: w.Str(v.bytes); break;
    case ValueKind::Font:
      w.I32(v.font.height);
      w.I32(v.font.weight);
      w.I32(v.font.charset);
      w.U32((v.font.italic ? kItalic : 0) | (v.font.underline ? kUnderline : 0) | (v.font.strikeOut ? kStrikeOut : 0));
      w.Str(v.font.face);
      break;
    case ValueKind::TextList:
      w.U32(static_cast<uint32_t>(v.list.size()));
      for (const std::string& item : v.list) w.Str(item);
      break;
  }
}

// Reads with bounds checks; the first failure sticks and later reads give zeros.
class Reader {
 public:
  explicit Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  bool Take(size_t n) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (!ok_ || bytes_.size() - pos_ < n) return ok_ = false;
    return true;
  }
  uint32_t U32() {
    if (!Take(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::string Str() {
    // If the length itself cannot be read, n is 0, but Take still refuses because the failure
    // sticks.
    uint32_t n = U32();
    if (!Take(n)) return {};
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // A count of items each at least minSize bytes long must fit in what is left.
  uint32_t Count(size_t minSize) {
    // With 20 bytes left and a minSize of 8, a count of 2 passes and 3 fails. A false count is
    // thus caught before a loop runs on it, and gives 0 so that the loop is skipped.
    uint32_t n = U32();
    if (ok_ && n > (bytes_.size() - pos_) / minSize) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  std::span<const unsigned char> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// A value of a known kind; running out of bytes shows in the reader.
void ReadValue(Reader& r, ValueKind kind, StoredValue& v) {
  v.kind = kind;
  switch (kind) {
    case ValueKind::Integer: v.integer = r.I32(); break;
    case ValueKind::Text:
    case ValueKind::Bytes: v.bytes = r.Str(); break;
    case ValueKind::Font: {
      v.font.height = r.I32();
      v.font.weight = r.I32();
      v.font.charset = r.I32();
      uint32_t style = r.U32();
      v.font.italic = style & kItalic;
      v.font.underline = style & kUnderline;
      v.font.strikeOut = style & kStrikeOut;
      v.font.face = r.Str();
      break;
    }
    case ValueKind::TextList: {
      // An item takes at least the 4 bytes of its length.
      uint32_t n = r.Count(4);
      for (uint32_t i = 0; i < n && r.ok(); ++i) v.list.push_back(r.Str());
      break;
    }
  }
}

// Every fault goes through here: it names the window, the record with its type, and the
// property by its name where the type has one.
FormDataError Fault(std::string what, uint32_t window = 0, const RecordTemplate* record = nullptr,
                    std::optional<int32_t> property = std::nullopt) {
  FormDataError e{std::move(what), window, record ? record->id.value : 0, property};
  const UnitTypeInfo* type = record ? FindUnitType(record->type) : nullptr;
  if (type == nullptr) return e;
  e.typeName = type->name;
  if (const PropertySpec* spec = property ? FindPropertySpec(*type, *property) : nullptr) e.propertyName = spec->name;
  return e;
}

// Checks one record against its type and its place in the window, and returns the first fault or
// nothing. It also enters the record's id in seenIds, so it must run just once per record.
std::optional<FormDataError> CheckRecord(const WindowTemplate& window, const RecordTemplate& rec, size_t position,
                                         const FormDataLimits& limits, std::set<uint32_t>& seenIds) {
  auto error = [&](std::string what, std::optional<int32_t> property = std::nullopt) {
    return Fault(std::move(what), window.windowId.value, &rec, property);
  };
  const UnitTypeInfo* type = FindUnitType(rec.type);
  if (type == nullptr) return error("unknown unit type");
  if (position == 0 && (rec.type != DataTypeCode::Window || rec.id.Kind() != record_kind::kOwnRecord))
    return error("the first record is not the window's own record");
  if (position > 0 && rec.type == DataTypeCode::Window) return error("a second window record");
  if (rec.type == DataTypeCode::Menu && rec.id.Kind() != record_kind::kMenuItem)
    return error("menu item id of another kind");
  if (rec.type != DataTypeCode::Menu && position > 0 && rec.id.Kind() != record_kind::kUnit)
    return error("unit id of another kind");
  if (rec.id.Serial() > limits.highestSerial) return error("record serial above the highest serial");
  // The set spans the whole form data and holds window ids too, so an id may not come back even in
  // another window.
  if (!seenIds.insert(rec.id.value).second) return error("duplicate record id");
  for (const auto& [index, value] : rec.properties) {
    const PropertySpec* spec = FindPropertySpec(*type, index);
    if (spec == nullptr) return error("property index out of range", index);
    if (value.kind != spec->kind) return error("property value of the wrong kind", index);
  }
  for (const EventBinding& b : rec.events) {
    // The key-released event is accepted for every unit type, whether or not the type lists it.
    if (b.event != kKeyReleasedEvent && !HasEvent(*type, b.event)) return error("event index out of range");
    // -1 means no handler, so it must be let through before negative offsets are refused.
    if (b.handlerOffset == -1) continue;
    if (limits.handlers == nullptr || b.handlerOffset < 0 ||
        static_cast<uint32_t>(b.handlerOffset) >= limits.handlers->count)
      return error("handler offset out of range");
  }
  return std::nullopt;
}
}  // namespace

// Checks nothing; the rules are applied on reading. Handlers are stored as offsets, never as
// pointers. Properties come out in index order because they sit in a map, so equal templates give
// equal bytes.
std::string WriteFormData(const std::vector<WindowTemplate>& windows) {
  Writer w;
  w.Raw(kMagic, sizeof kMagic);
  w.U32(static_cast<uint32_t>(windows.size()));
  for (const WindowTemplate& win : windows) {
    w.U32(win.windowId.value);
    w.U32(win.secondId);
    w.U32(static_cast<uint32_t>(win.records.size()));
    for (const RecordTemplate& rec : win.records) {
      w.U32(rec.id.value);
      w.U32(static_cast<uint32_t>(rec.type));
      w.Str(rec.name);
      w.I32(rec.left);
      w.I32(rec.top);
      w.I32(rec.width);
      w.I32(rec.height);
      w.U32((rec.visible ? kVisible : 0) | (rec.disabled ? kDisabled : 0) | (rec.tabStop ? kTabStop : 0));
      w.I32(rec.tabOrder);
      w.I32(rec.cursor);
      w.I32(rec.menuLevel);
      w.U32(static_cast<uint32_t>(rec.events.size()));
      for (const EventBinding& b : rec.events) {
        w.I32(b.event);
        w.I32(b.handlerOffset);
      }
      w.U32(static_cast<uint32_t>(rec.properties.size()));
      for (const auto& [index, value] : rec.properties) {
        w.I32(index);
        w.U32(static_cast<uint32_t>(value.kind));
        WriteValue(w, value);
      }
    }
  }
  return w.Take();
}

std::variant<std::vector<WindowTemplate>, FormDataError> ReadFormData(std::span<const unsigned char> bytes,
                                                                      const FormDataLimits& limits) {
  Reader r(bytes);
  std::vector<WindowTemplate> windows;
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Fault("not form data");
  r.U32();  // the magic, checked above
  std::set<uint32_t> seenIds;
  // A count that does not fit becomes 0, which skips the loop and ends at the "truncated" test
  // after it.
  const uint32_t windowCount = r.Count(kMinWindowSize);
  for (uint32_t w = 0; w < windowCount; ++w) {
    WindowTemplate win;
    win.windowId = RecordId{r.U32()};
    win.secondId = r.U32();
    // A record's fixed part is 13 numbers of 4 bytes, the name's length and the two counts
    // included, which makes the 52 bytes.
    const uint32_t recordCount = r.Count(kMinRecordSize);
    const uint32_t windowId = win.windowId.value;
    // Tested before the ids, because failed reads give zeros that would be reported as a wrong id
    // instead of missing bytes.
    if (!r.ok()) return Fault("truncated", windowId);
    if (win.windowId.Kind() != record_kind::kWindow) return Fault("window id of another kind", windowId);
    if (win.windowId.Serial() > limits.highestSerial) return Fault("record serial above the highest serial", windowId);
    if (!seenIds.insert(windowId).second) return Fault("duplicate record id", windowId);
    // OwnRecord() takes the first record without looking, so an empty window must not get through.
    if (recordCount == 0) return Fault("window without its own record", windowId);
    for (uint32_t k = 0; k < recordCount; ++k) {
      RecordTemplate rec;
      rec.id = RecordId{r.U32()};
      rec.type = static_cast<DataTypeCode>(r.U32());
      rec.name = r.Str();
      rec.left = r.I32();
      rec.top = r.I32();
      rec.width = r.I32();
      rec.height = r.I32();
      const uint32_t flags = r.U32();
      rec.visible = flags & kVisible;
      rec.disabled = flags & kDisabled;
      rec.tabStop = flags & kTabStop;
      rec.tabOrder = r.I32();
      rec.cursor = r.I32();
      rec.menuLevel = r.I32();
      const uint32_t bindings = r.Count(8);
      for (uint32_t b = 0; b < bindings && r.ok(); ++b) {
        EventBinding binding;
        binding.event = r.I32();
        binding.handlerOffset = r.I32();
        rec.events.push_back(binding);
      }
      const uint32_t properties = r.Count(8);
      for (uint32_t p = 0; p < properties && r.ok(); ++p) {
        const int32_t index = r.I32();
        const auto kind = static_cast<ValueKind>(r.U32());
        StoredValue value;
        // Leaves the loop for the "truncated" fault below; a kind of 0 from a failed read would
        // otherwise be called unknown.
        if (!r.ok()) break;
        // Must come before the value is read: only the kind tells how many bytes the value takes.
        if (kind < ValueKind::Integer || kind > ValueKind::TextList)
          return Fault("unknown value kind", windowId, &rec, index);
        ReadValue(r, kind, value);
        // emplace keeps the first value when the index is already there, and the repeat is
        // refused.
        if (!rec.properties.emplace(index, std::move(value)).second)
          return Fault("property stored twice", windowId, &rec, index);
      }
      if (!r.ok()) return Fault("truncated", windowId, &rec);
      if (auto err = CheckRecord(win, rec, k, limits, seenIds)) return *err;
      // CheckRecord has proved each offset other than -1 to lie inside the table. The pointers
      // lead into the table's entries, which must outlive the templates.
      for (EventBinding& b : rec.events)
        if (b.handlerOffset != -1) b.handler = &limits.handlers->entries[b.handlerOffset];
      win.records.push_back(std::move(rec));
    }
    windows.push_back(std::move(win));
  }
  // Only a bad window count can still show here, since the loop reports its own failures.
  if (!r.ok()) return Fault("truncated");
  if (!r.AtEnd()) return Fault("bytes after the last window");
  return windows;
}

}  // namespace quellor::platform
