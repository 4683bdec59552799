/*
 * Moves the document globals between memory and storage: as areas behind a header of offsets in a
 * file's application data, or as hex items exchanged with a server. A load fills the stored bytes
 * first, and FinishLoad then repairs texts and decodes the period block; a save encodes the
 * periods before anything is written or sent. sServer chooses the route unless the caller passes a
 * file system, which takes precedence. For a server of the other byte order, the numbers are
 * swapped in place after a load and around a save.
 */
#include "documents/general_data.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "documents/document_services.h"
#include "documents/global.h"
#include "documents/global_stamps.h"
#include "foundation/base64.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/file_system.h"
#include "storage/superblock.h"

namespace {

// The default server object keeps sServer from ever being null, so callers use it without a test.
MGeneralDataServer sNoServer;
MGeneralDataServer* sServer = &sNoServer;
const ProcessStateReset kResetGeneralDataServer([] { sServer = &sNoServer; });

// The areas in the order of the header's first six offsets.
constexpr int kHeaderAreas[6] = {kLongsArea, kShortsArea, kDoublesArea, kBooleansArea, kCharsArea, kTextsArea};
constexpr int kPeriodStartOffset = 7;  // header offsets 7 and 8 bound the period block
constexpr int kPeriodEndOffset = 8;
constexpr int kCompanyStartOffset = 6;  // and 6 and 7 the company block of older documents
constexpr int kCompanyEndOffset = 7;

// The server items, in the order they are sent.
constexpr int kServerItemAreas[8] = {kLongsArea,   kShortsArea, kDoublesArea,     kBooleansArea,
                                     kCharsArea,   kTextsArea,  kCompanyBlockArea, kPeriodBlockArea};

constexpr std::size_t kStampLength = 29;
constexpr std::size_t kGuidTextLength = 36;

// An empty role list is replaced together with the preferred role, so that the number belongs to
// the list it is stored with. Other slots that ask for a check are cleared when they fail it, not
// corrected.
void RepairTexts(CGlobal& globals) {
  if (globals.Text("contactRoles").empty()) {
    globals.SetLong(kLongPreferredContactRole, kDefaultPreferredContactRole);
    globals.SetText("contactRoles", kDefaultContactRoles);
  }
  for (const GlobalTextSlot& slot : GlobalTextSlots()) {
    // contactRoles (256 bytes) always fits: for it only the characters count.
    if (slot.loadCheck != GlobalTextSlot::LoadCheck::kNone && !globals.IsSlotClean(slot, true))
      globals.ClearText(slot);
  }
}

// The repairs that only a local document gets: identifiers of the wrong length are made
// new, the old Canadian letter becomes "C" with the sublocale "NS".
void RepairLocal(CGlobal& globals) {
  Str255 text;
  // Byte 0 of a text slot is its length. Only the length is tested, so an identifier of the right
  // length is kept whatever its characters are.
  if (globals.TextSlot("guid")[0] != kStampLength) {
    MakeUniqueStamp(text);
    globals.SetText("guid", std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
  }
  if (globals.TextSlot("documentUUID")[0] != kGuidTextLength) {
    MakeGuidString(text);
    globals.SetText("documentUUID", std::string_view(reinterpret_cast<const char*>(text + 1), text[0]));
  }
  if (globals.Char(kCharCountryLetter) == 'c') {
    globals.SetChar(kCharCountryLetter, 'C');
    globals.SetText("documentSublocale", "NS");
  }
}

// Runs after either kind of load. The rounding mode and the sample marker belong to the process,
// so they are set only when the open document's own globals were loaded; reading into another
// CGlobal leaves them alone.
void FinishLoad(CGlobal& globals) {
  RepairTexts(globals);
  globals.DecodePeriods();
  if (&globals != gGlobal) return;
  SetRoundingModeFromByte(globals.Char(kCharRoundingMode));
  SetSampleDocumentMarker(globals.Long(kLongFixedDateMarker));
}

// Reads the ten header offsets and checks them: in order, from the header's end, inside
// length bytes.
bool ReadHeader(const unsigned char* bytes, std::size_t length, std::uint16_t* offsets) {
  for (int i = 0; i < kGeneralDataHeaderCount; ++i) offsets[i] = ReadLittle16(bytes + 2 * i);
  if (offsets[0] < kGeneralDataHeaderSize) return false;
  // Equal neighbours are allowed and mean an empty piece. Because the offsets never fall and stay
  // within length, the later subtractions of neighbouring offsets cannot wrap or reach past the
  // area.
  for (int i = 0; i < kGeneralDataHeaderCount; ++i) {
    if (offsets[i] > length) return false;
    if (i > 0 && offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

// Copies a stored piece into its area: at most the area's size, the rest zero.
void TakePiece(unsigned char* stored, int area, const unsigned char* from, std::size_t length) {
  // For an area of 80 bytes, a stored piece of 100 loses its last 20 bytes, and a piece of 60
  // leaves the last 20 zero. This lets documents with shorter or longer areas load.
  const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
  const std::size_t n = std::min(length, layout.size);
  std::memset(stored + layout.offset, 0, layout.size);
  if (n) std::memcpy(stored + layout.offset, from, n);
}

// Empty text passes and later decodes to an area of zeros. The cast is needed because isxdigit is
// undefined for negative char values.
bool IsHexText(const std::string& text) {
  if (text.size() % 2) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void SwapInPlace(unsigned char* p, std::size_t width) { std::reverse(p, p + width); }

// Reverses each number of the area's unit width separately. Running it twice restores the area,
// which StServerByteOrder relies on.
void SwapArea(CGlobal& globals, int area) {
  const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
  unsigned char* p = globals.Area(area);
  for (std::size_t at = 0; at + layout.unit <= layout.size; at += layout.unit) SwapInPlace(p + at, layout.unit);
}

// The period block's numbers: the two 16-bit counts and the four arrays of 92 dates.
void SwapPeriodBlock(unsigned char* block) {
  SwapInPlace(block, 2);
  SwapInPlace(block + 2, 2);
  // The arrays start at byte 82. With 92 dates of 4 bytes in each of four arrays, the loop covers
  // 1472 bytes, up to byte 1553; bytes 4 to 81 are left as they are.
  constexpr std::size_t kArrays = 82;
  for (std::size_t at = kArrays; at < kArrays + 4 * 4 * kPeriodWindow; at += 4) SwapInPlace(block + at, 4);
}

// Swaps for the duration of a scope when the server wants the other byte order.
class StServerByteOrder {
 public:
  // The swap happens in the globals themselves, so until the destructor runs their numbers must
  // not be read as values.
  StServerByteOrder(CGlobal& globals, bool swap) : mGlobals(globals), mSwap(swap) {
    if (mSwap) SwapGeneralDataBytes(mGlobals);
  }
  // Runs on every way out of the scope, an exception included, so a failed request does not leave
  // the globals swapped.
  ~StServerByteOrder() {
    if (mSwap) SwapGeneralDataBytes(mGlobals);
  }
  // A copy's destructor would swap a second time and undo the restoring, so copying is forbidden.
  StServerByteOrder(const StServerByteOrder&) = delete;
  StServerByteOrder& operator=(const StServerByteOrder&) = delete;

 private:
  CGlobal& mGlobals;
  bool mSwap;
};

OSErr LoadFromServer(CGlobal& globals) {
  std::map<std::string, std::string> reply;
  sServer->Request(kLoadGeneralDataOp, {}, &reply);
  // Items are decoded into a copy that replaces the stored bytes only after all of them passed; a
  // malformed item thus leaves the globals unchanged.
  auto scratch = std::make_unique<unsigned char[]>(kGlobalStoredSize);
  std::memcpy(scratch.get(), globals.Stored(), kGlobalStoredSize);
  for (int area : kServerItemAreas) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    auto found = reply.find(layout.itemName);
    if (found == reply.end()) continue;
    const std::string& hex = found->second;
    // Two digits make a byte, so an area of 72 bytes accepts at most 144 digits. Fewer are
    // accepted, and the rest of the area becomes zero.
    if (!IsHexText(hex) || hex.size() / 2 > layout.size) return kBadGeneralDataErr;
    std::memset(scratch.get() + layout.offset, 0, layout.size);
    HexDecodeBytes(hex.data(), hex.size() / 2, scratch.get() + layout.offset);
  }
  std::memcpy(globals.Stored(), scratch.get(), kGlobalStoredSize);
  if (sServer->ByteSwap()) SwapGeneralDataBytes(globals);
  return noErr;
}

OSErr LoadFromFile(CGlobal& globals, CFileSys& fileSys) {
  if (!fileSys.superBlock || !fileSys.blockFile) BV_FAIL("file system not open");
  const std::uint32_t blockSize = fileSys.blockFile->BlockSize();
  // One block's worth of application data without the block's own header; the offsets in the
  // general data header are checked against this length.
  const std::size_t payload = blockSize - kBlockHeaderSize;
  auto area = std::make_unique<unsigned char[]>(payload);
  OSErr error = fileSys.superBlock->ReadApplData(area.get(), 0, std::uint32_t(payload));
  if (error) return error;
  error = DecodeGeneralDataArea(area.get(), payload, globals);
  if (error) return error;
  // A current document keeps the company block at the position equal to the block size.
  if (ReadLittle16(area.get() + 2 * kCompanyStartOffset) == ReadLittle16(area.get() + 2 * kCompanyEndOffset)) {
    unsigned char company[kCompanyBlockSize] = {};
    // This position lies beyond the payload read above, so the block needs a read of its own. In
    // older documents the two offsets differ, and DecodeGeneralDataArea has already taken the
    // block from between them.
    error = fileSys.superBlock->ReadApplData(company, blockSize, kCompanyBlockSize);
    if (error) return error;
    std::memcpy(globals.Area(kCompanyBlockArea), company, kCompanyBlockSize);
  }
  RepairLocal(globals);
  return noErr;
}

OSErr SaveToFile(CFileSys& fileSys) {
  if (!fileSys.superBlock || !fileSys.blockFile) BV_FAIL("file system not open");
  const std::uint32_t blockSize = fileSys.blockFile->BlockSize();
  // Tested before the first write, so a file refused for its block size is not changed.
  if (blockSize < kMinGeneralDataBlockSize) return kBadGeneralDataErr;
  CSuperBlock& super = *fileSys.superBlock;
  unsigned char header[kGeneralDataHeaderSize];
  for (int i = 0; i < kGeneralDataHeaderCount; ++i) WriteLittle16(header + 2 * i, kGeneralDataHeader[i]);
  OSErr error = super.WriteApplData(header, 0, kGeneralDataHeaderSize);
  // The first error skips all later writes and is the one returned; pieces written before it stay
  // written.
  for (int i = 0; i < 6 && !error; ++i) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(kHeaderAreas[i]);
    error = super.WriteApplData(gGlobal->Area(kHeaderAreas[i]), kGeneralDataHeader[i], std::uint32_t(layout.size));
  }
  if (!error)
    error = super.WriteApplData(gGlobal->Area(kPeriodBlockArea), kGeneralDataHeader[kPeriodStartOffset],
                                std::uint32_t(kPeriodBlockSize));
  if (!error) error = super.WriteApplData(gGlobal->Area(kCompanyBlockArea), blockSize, kCompanyBlockSize);
  return error;
}

void SaveToServer() {
  // Must come before the items are built, since they are encoded straight from the globals' bytes.
  // The swap lasts through the request, too.
  StServerByteOrder order(*gGlobal, sServer->ByteSwap());
  GeneralDataItems items;
  for (int area : kServerItemAreas) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    items.emplace_back(layout.itemName, HexEncodeBytes(gGlobal->Area(area), layout.size));
  }
  sServer->Request(kSaveGeneralDataOp, items, nullptr);
}

}  // namespace

MGeneralDataServer& GeneralDataServer() { return *sServer; }

// The server is borrowed and must outlive its use here; passing null goes back to the default
// object.
void SetGeneralDataServer(MGeneralDataServer* server) { sServer = server ? server : &sNoServer; }

// The header is checked in full before globals is touched, so bad offsets change nothing.
OSErr DecodeGeneralDataArea(const unsigned char* area, std::size_t length, CGlobal& globals) {
  if (length < kGeneralDataHeaderSize) return kBadGeneralDataErr;
  std::uint16_t offsets[kGeneralDataHeaderCount];
  if (!ReadHeader(area, length, offsets)) return kBadGeneralDataErr;
  unsigned char* stored = globals.Stored();
  // Each piece ends where the next begins: offsets 40 and 400 give a first piece of 360 bytes. The
  // sixth piece ends at offset 6.
  for (int i = 0; i < 6; ++i) TakePiece(stored, kHeaderAreas[i], area + offsets[i], offsets[i + 1] - offsets[i]);
  TakePiece(stored, kPeriodBlockArea, area + offsets[kPeriodStartOffset],
            offsets[kPeriodEndOffset] - offsets[kPeriodStartOffset]);
  // Older documents kept the company block here; current ones keep none (zeros).
  TakePiece(stored, kCompanyBlockArea, area + offsets[kCompanyStartOffset],
            offsets[kCompanyEndOffset] - offsets[kCompanyStartOffset]);
  return noErr;
}

// A file system passed in is read even while a server document is open. FinishLoad is skipped
// after an error, so the process settings stay as they were.
OSErr LoadGeneralData(CGlobal& globals, CFileSys* fileSys) {
  OSErr error;
  if (sServer->IsServerDocument() && !fileSys) {
    error = LoadFromServer(globals);
  } else {
    if (!fileSys) BV_FAIL("no document to load");
    error = LoadFromFile(globals, *fileSys);
  }
  if (error) return error;
  FinishLoad(globals);
  return noErr;
}

OSErr SaveGeneralData(CFileSys* fileSys) {
  // Both calls come before the route is chosen, because either route sends the stored bytes of
  // gGlobal, and the period block among them has to be encoded by then.
  FlushDocumentServices();
  gGlobal->EncodePeriods();
  if (fileSys || !sServer->IsServerDocument()) {
    // What is saved is always gGlobal; fileSys only names another destination, with the open
    // document's file system as the default.
    CFileSys* target = fileSys ? fileSys : gFileSys;
    if (!target) BV_FAIL("no document to save");
    return SaveToFile(*target);
  }
  SaveToServer();
  return noErr;
}

// Only areas that hold numbers wider than a byte are swapped; booleans, chars, texts and the
// company block stay as they are. A second call restores the first.
void SwapGeneralDataBytes(CGlobal& globals) {
  SwapArea(globals, kLongsArea);
  SwapArea(globals, kShortsArea);
  SwapArea(globals, kDoublesArea);
  SwapPeriodBlock(globals.Area(kPeriodBlockArea));
}
