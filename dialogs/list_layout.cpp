/*
 * Turns column tables into a compact byte form and back, and keeps that form in the document, in
 * libraries of named sets and on a clip list. Numbers go high byte first, texts carry a length
 * byte, and widths are stored with the screen scale divided out, so that one layout serves
 * different scales. A named set is its name followed by the same column bytes, so both forms share
 * one writer and one reader. A read fills the caller's table only when the whole input holds
 * together. Edits to a library stay in its list until the library is saved for its table.
 */
#include "dialogs/list_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/blob_list.h"
#include "foundation/encodings.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "dialogs/column_declarations.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "storage/block_file.h"
#include "storage/file_system.h"

namespace {

// A width scaled to or from the screen, kept within the 16 bits that hold it (a stored
// width times the scale may pass them).
std::int16_t ScaledWidth(double width) {
  return static_cast<std::int16_t>(std::clamp(width, -32768.0, 32767.0));
}

// High byte first whatever the machine's own order: 258 is written as 1, 2 and -2 as 0xFF, 0xFE.
void PutShort(std::string& out, std::int16_t value) {
  out.push_back(static_cast<char>((static_cast<std::uint16_t>(value) >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

// A length-prefixed text of at most 255 bytes, never ending inside a UTF-8 sequence.
void PutPString(std::string& out, std::string_view text) {
  const std::string cut = CutUTF8(std::string(text), 255);
  out.push_back(static_cast<char>(cut.size()));
  out += cut;
}

// Reads forward through bytes it does not own, so they must outlive it. Each read checks the end
// first and returns false when too little is left. A failed read may already have moved the
// position past its first byte, so callers give up at the first failure.
class CReader {
 public:
  CReader(std::string_view bytes, std::size_t position) : mBytes(bytes), mPosition(position) {}
  bool Byte(std::uint8_t& value) {
    if (mPosition + 1 > mBytes.size()) return false;
    value = static_cast<std::uint8_t>(mBytes[mPosition++]);
    return true;
  }
  bool Short(std::int16_t& value) {
    std::uint8_t high = 0, low = 0;
    if (!Byte(high) || !Byte(low)) return false;
    value = static_cast<std::int16_t>((high << 8) | low);
    return true;
  }
  bool PString(std::string& text) {
    std::uint8_t length = 0;
    // The length byte is read first, so mPosition already points at the text when the rest is
    // measured.
    if (!Byte(length) || mPosition + length > mBytes.size()) return false;
    text.assign(mBytes.substr(mPosition, length));
    mPosition += length;
    return true;
  }
  std::size_t Position() const { return mPosition; }

 private:
  std::string_view mBytes;
  std::size_t mPosition;
};

// Changes only the ASCII capitals; the bytes of multi-byte UTF-8 characters pass through
// unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Copies the data out of the handle, so the result stays valid when the resource is later moved or
// disposed.
std::string Bytes(CResource* resource) {
  if (!resource || !resource->data) return {};
  return std::string(*resource->data, GetHandleSize(resource->data));
}

// The name of a collection resource ("" when it has none).
std::string SetName(CResource* resource) {
  const std::string bytes = Bytes(resource);
  if (bytes.empty()) return {};
  const std::size_t length = static_cast<std::uint8_t>(bytes[0]);
  // A length byte larger than the data is cut to what is there; a lone length byte gives "".
  return bytes.substr(1, std::min(length, bytes.size() - 1));
}

CBlockFile* DocumentResources() {
  if (!gFileSys || !gFileSys->blockFile || !gFileSys->blockFile->IsOpenWithResources()) return nullptr;
  return gFileSys->blockFile;
}

}  // namespace

// Writes a zero byte, the stretch column and the column count, then for each column its width,
// field, kind, a zero byte and its text, padded to an even length. ReadColumnsResource expects
// exactly this order.
std::string WriteColumnsResource(const ColumnTable& table, double screenScale) {
  std::string out;
  out.push_back(0);
  // Every negative stretch becomes 0xFF, which the reader's signed byte turns back into -1.
  out.push_back(static_cast<char>(table.stretch < 0 ? 0xFF : table.stretch));
  PutShort(out, static_cast<std::int16_t>(table.columns.size()));
  for (const RecordListColumn& column : table.columns) {
    PutShort(out, ScaledWidth(column.width / screenScale));
    PutShort(out, column.field);
    out.push_back(column.kind);
    out.push_back(0);
    const std::string title = column.title.value_or("");
    // Title and expression share one text: the title Total with the expression a*b is stored as
    // "Total [a*b]".
    const std::string text = column.expression.empty() ? title : title + " [" + column.expression + "]";
    const std::size_t start = out.size();
    PutPString(out, text);
    // An even text plus its length byte is odd, so a zero is added: "Name" takes 1 + 4 + 1 = 6
    // bytes, "Total" 1 + 5 = 6 without one. The test uses the text's length, not the offset in the
    // output, so it also holds behind a set's name of odd size.
    if ((out.size() - start - 1) % 2 == 0) out.push_back(0);
  }
  return out;
}

// Splits at the first '[' and drops one closing ']' at the end, so that brackets inside the
// expression survive: "Sum [a[1]]" gives "Sum" and "a[1]". Without a '[' both results are empty
// and the answer is false. The text must not view either result string, as both are cleared before
// it is read.
bool SplitTitleAndExpression(std::string_view text, std::string& title, std::string& expression) {
  title.clear();
  expression.clear();
  const std::size_t bracket = text.find('[');
  if (bracket == std::string_view::npos) return false;
  std::string_view before = text.substr(0, bracket);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  std::string_view after = text.substr(bracket + 1);
  if (!after.empty() && after.back() == ']') after.remove_suffix(1);
  title = before;
  expression = after;
  return true;
}

// Starts at position and moves it past the columns on success, so a caller can begin behind a
// set's name. On failure neither position nor table changes.
bool ReadColumnsResource(std::string_view bytes, std::size_t& position, double screenScale, ColumnTable& table) {
  CReader reader(bytes, position);
  std::uint8_t zero = 0, stretch = 0;
  std::int16_t count = 0;
  if (!reader.Byte(zero) || !reader.Byte(stretch) || !reader.Short(count) || count < 0) return false;
  // Every column record takes at least 8 bytes: a count beyond the bytes is damage.
  if (static_cast<std::size_t>(count) * 8 > bytes.size() - reader.Position()) return false;
  // Filled on the side, so that damage in a later column cannot leave the caller with half a
  // table.
  ColumnTable read;
  read.stretch = static_cast<std::int8_t>(stretch);
  for (std::int16_t i = 0; i < count; ++i) {
    RecordListColumn column;
    std::int16_t width = 0;
    std::uint8_t kind = 0, skipped = 0;
    std::string text;
    if (!reader.Short(width) || !reader.Short(column.field) || !reader.Byte(kind) || !reader.Byte(skipped) ||
        !reader.PString(text))
      return false;
    // The padding byte is required after the last column too.
    if (text.size() % 2 == 0 && !reader.Byte(skipped)) return false;
    // Rounding up balances the cut made when writing, so at scales of 1 or more repeated saves do
    // not shrink a column: 67 at scale 1.25 is 83.75, shown as 84, and 84 / 1.25 = 67.2 is stored
    // as 67 again.
    column.width = ScaledWidth(std::ceil(width * screenScale));
    column.kind = static_cast<char>(kind);
    // Text that is not valid UTF-8 is taken as Mac Roman. This has to follow the padding test,
    // which counts stored bytes, because the conversion can lengthen the text.
    if (!IsValidUTF8(text.data(), text.size())) text = MacRomanToUTF8(text.data(), text.size());
    std::string title, expression;
    // Only calculated columns are split; in other columns a '[' stays part of the title.
    if (column.IsCalculated() && SplitTitleAndExpression(text, title, expression)) {
      text = title;
      column.expression = expression;
    }
    // An empty text leaves the title unset, so a title that was written empty comes back as none.
    if (!text.empty()) column.title = text;
    read.columns.push_back(std::move(column));
  }
  // A stretch index beyond the last column is dropped, so users of the table can index with any
  // value that is not negative.
  if (read.stretch >= static_cast<std::int16_t>(read.columns.size())) read.stretch = -1;
  table = std::move(read);
  position = reader.Position();
  return true;
}

// Shifts the column by one so that column 0 can carry a sign as well: column 2 gives 3 forward and
// -3 backward. Any direction other than kSortBackward counts as forward.
std::int16_t SortValue(std::int16_t column, std::int32_t direction) {
  const auto value = static_cast<std::int16_t>(column + 1);
  return direction == kSortBackward ? static_cast<std::int16_t>(-value) : value;
}

// Undoes SortValue: -3 gives column 2 backward. The value 0, which SortValue does not produce for
// a real column, reads as column 0 forward.
void ReadSortValue(std::int16_t value, std::int16_t& column, std::int32_t& direction) {
  direction = value < 0 ? kSortBackward : kSortForward;
  column = value == 0 ? 0 : static_cast<std::int16_t>(std::abs(value) - 1);
}

// The name gets no padding byte, so the columns begin right behind it: after the name Mine they
// start at byte 5.
std::string WriteColumnSet(std::string_view name, const ColumnTable& table, double screenScale) {
  std::string out;
  PutPString(out, name);
  return out + WriteColumnsResource(table, screenScale);
}

bool ReadColumnSet(std::string_view bytes, double screenScale, std::string& name, ColumnTable& table) {
  CReader reader(bytes, 0);
  std::string read;
  if (!reader.PString(read)) return false;
  std::size_t position = reader.Position();
  // The name is handed over only after the columns have been read, so a failure leaves both
  // results as they were.
  if (!ReadColumnsResource(bytes, position, screenScale, table)) return false;
  name = read;
  return true;
}

namespace {

// The id a collection of that name is stored under: its own when the library has the name
// (compared as valid UTF-8), else the highest id + 1.
std::int16_t ColumnSetId(CBlobList& library, std::string_view name) {
  const std::string wanted = EnsureUTF8String(name.data(), name.size());
  std::int16_t highest = 0;
  // Resources are counted from 1 and the walk ends at the first null. With ids 3 and 7 taken, a
  // new name gets 8; the first set in an empty library gets 1.
  for (std::int32_t i = 1; CResource* resource = library.ResourceAt(i); ++i) {
    if (resource->type != kColumnSetType) continue;
    highest = std::max(highest, resource->id);
    const std::string existing = SetName(resource);
    if (EnsureUTF8String(existing.data(), existing.size()) == wanted) return resource->id;
  }
  return static_cast<std::int16_t>(highest + 1);
}

}  // namespace

void StoreColumnSet(CBlobList& library, std::string_view name, const ColumnTable& table, double screenScale) {
  const std::string bytes = WriteColumnSet(name, table, screenScale);
  AddResourceBytes(&library, bytes.data(), static_cast<std::int32_t>(bytes.size()), kColumnSetType,
                   ColumnSetId(library, name));
}

// Compares the names byte for byte. The first match decides: if its bytes cannot be read the
// answer is false and no later set is tried.
bool LoadColumnSet(CBlobList& library, std::string_view name, double screenScale, ColumnTable& table) {
  for (std::int32_t i = 1; CResource* resource = library.ResourceAt(i); ++i) {
    if (resource->type != kColumnSetType || SetName(resource) != name) continue;
    std::string read;
    return ReadColumnSet(Bytes(resource), screenScale, read, table);
  }
  return false;
}

// Ignores the case of ASCII letters, unlike LoadColumnSet, and removes only the first match. It
// returns right after the disposal, so neither the pointer nor the index is used on the changed
// list.
bool RemoveColumnSet(CBlobList& library, std::string_view name) {
  for (std::int32_t i = 1; CResource* resource = library.ResourceAt(i); ++i) {
    if (resource->type != kColumnSetType || Lower(SetName(resource)) != Lower(name)) continue;
    library.DisposeResource(resource->type, resource->id);
    return true;
  }
  return false;
}

std::vector<std::string> ColumnSetNames(CBlobList& library) {
  std::vector<std::string> names;
  for (std::int32_t i = 1; CResource* resource = library.ResourceAt(i); ++i)
    if (resource->type == kColumnSetType) names.push_back(SetName(resource));
  return names;
}

// Gives the raw bytes, widths still unscaled; they become columns through ReadColumnsResource. Ids
// of 0 or less stand for lists without a stored layout, and bytes is left alone when the answer is
// false.
bool LoadStoredColumns(std::int16_t id, std::string& bytes) {
  CBlockFile* file = id > 0 ? DocumentResources() : nullptr;
  Handle data = file ? file->GetResourceData(kColumnsResourceType, id) : nullptr;
  if (!data) return false;
  bytes.assign(*data, GetHandleSize(data));
  return true;
}

void SaveStoredColumns(std::int16_t id, const std::string& bytes) {
  CBlockFile* file = id > 0 ? DocumentResources() : nullptr;
  if (!file) return;
  Handle data = nullptr;
  if (PtrToHand(bytes.data(), &data, static_cast<std::int32_t>(bytes.size())) == 0)
    file->AddResource(kColumnsResourceType, id, data);
}

// The fallback is for a sort that was never stored. A resource too short to hold a number gives 0
// instead, which ReadSortValue takes as column 0 forward.
std::int16_t LoadStoredSort(FourCharCode type, std::int16_t id, std::int16_t fallback) {
  CBlockFile* file = DocumentResources();
  Handle data = file ? file->GetResourceData(type, id) : nullptr;
  if (!data) return fallback;
  if (GetHandleSize(data) < 2) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
  // The same byte order as PutShort: 0xFF, 0xFD gives -3.
  return static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]);
}

void SaveStoredSort(FourCharCode type, std::int16_t id, std::int16_t value) {
  CBlockFile* file = DocumentResources();
  if (!file) return;
  std::string bytes;
  PutShort(bytes, value);
  Handle data = nullptr;
  if (PtrToHand(bytes.data(), &data, 2) == 0) file->AddResource(type, id, data);
}

namespace {

constexpr FourCharCode kLibraryBlobKind = MakeFourCharCode("CLIB");

void AddBytes(CBlobList& list, const std::string& bytes, FourCharCode type, std::int16_t id) {
  AddResourceBytes(&list, bytes.data(), static_cast<std::int32_t>(bytes.size()), type, id);
}

}  // namespace

// The table number serves as the resource id, so each table has one library. Without a stored one
// the list is left as the caller passed it.
void LoadColumnLibrary(std::int16_t table, CBlobList& library) {
  CBlockFile* file = DocumentResources();
  Handle data = file ? file->GetResourceData(kColumnLibraryType, table) : nullptr;
  if (data) ReadResourceListBytes(std::string(*data, GetHandleSize(data)), library);
}

void SaveColumnLibrary(std::int16_t table, CBlobList& library) {
  CBlockFile* file = DocumentResources();
  if (!file) return;
  const std::string bytes = ResourceListBytes(library, kLibraryBlobKind);
  Handle data = nullptr;
  // When no bytes come out or the copy fails, the library already stored stays in place.
  if (!bytes.empty() && PtrToHand(bytes.data(), &data, static_cast<std::int32_t>(bytes.size())) == 0)
    file->AddResource(kColumnLibraryType, table, data);
}

// Copies the chosen sets in the library's order and with their ids there; names the library lacks
// are passed over. The mark and the table number that follow are what ColumnSetsOfClip checks
// before it accepts the clip.
void AddColumnSetsToClip(CBlobList& library, const std::vector<std::string>& names, std::int16_t table, CBlobList& clip) {
  for (std::int32_t i = 1; CResource* resource = library.ResourceAt(i); ++i) {
    if (resource->type != kColumnSetType) continue;
    if (std::find(names.begin(), names.end(), SetName(resource)) == names.end()) continue;
    AddBytes(clip, Bytes(resource), kColumnSetType, resource->id);
  }
  AddBytes(clip, "NCOL", kClipDescriptionType, 0);
  std::string number;
  PutShort(number, table);
  AddBytes(clip, number, kClipTableType, 0);
}

bool ColumnSetsOfClip(CBlobList& clip, std::int16_t table, std::vector<std::string>& sets) {
  // The last description decides, as a later writer's mark would.
  const std::string description = Bytes(clip.FindResource(kClipDescriptionType, 0));
  const std::string number = Bytes(clip.FindResource(kClipTableType, 0));
  // A missing resource gives an empty string, so both tests also refuse a clip without mark or
  // number.
  if (description.substr(0, 4) != "NCOL" || number.size() < 2) return false;
  if (static_cast<std::int16_t>((static_cast<std::uint8_t>(number[0]) << 8) | static_cast<std::uint8_t>(number[1])) != table)
    return false;
  // Cleared only once the clip is accepted. The sets are passed on unchecked; StoreColumnSetBytes
  // reads each one before storing it.
  sets.clear();
  for (std::int32_t i = 1; CResource* resource = clip.ResourceAt(i); ++i)
    if (resource->type == kColumnSetType) sets.push_back(Bytes(resource));
  return true;
}

bool StoreColumnSetBytes(CBlobList& library, const std::string& bytes) {
  std::string name;
  ColumnTable table;
  // Read only to check the bytes and learn the name. The bytes are stored as they came, so their
  // widths are not rounded by another conversion.
  if (!ReadColumnSet(bytes, 1.0, name, table)) return false;
  AddBytes(library, bytes, kColumnSetType, ColumnSetId(library, name));
  return true;
}

// Looks only at the clip's first resource, whose id names the list the layout was made for; that
// list must show the same table.
bool ColumnLayoutOfClip(CBlobList& clip, std::int16_t table, std::string& layout) {
  CResource* first = clip.ResourceAt(1);
  if (!first || first->type != kColumnsResourceType) return false;
  const ListDeclaration& declaration = FindListDeclaration(first->id);
  // A declaration with a negative table is refused even when the caller's table is the same
  // negative number.
  if (declaration.table < 0 || declaration.table != table) return false;
  std::string bytes = Bytes(first);
  std::size_t position = 0;
  ColumnTable columns;
  if (!ReadColumnsResource(bytes, position, 1.0, columns)) return false;
  layout = std::move(bytes);
  return true;
}

// The position is a copy, so the caller's stays put; for a named set it must point behind the
// name. Bytes that cannot be read count as having no calculated column.
bool LayoutHasCalculatedColumn(std::string_view bytes, std::size_t position) {
  ColumnTable columns;
  if (!ReadColumnsResource(bytes, position, 1.0, columns)) return false;
  return std::any_of(columns.columns.begin(), columns.columns.end(),
                     [](const RecordListColumn& column) { return column.IsCalculated() || !column.expression.empty(); });
}
