// The document's general data: the stored part of the document globals (global.h) as a
// local document keeps it in the database's application data area, and as a server
// document exchanges it in eight hexadecimal items. Reading checks what it reads - header
// offsets that do not fit, areas stored longer than they are, items longer than their
// area and bad hexadecimal are refused - and repairs what older documents lack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/types.h"

class CFileSys;
class CGlobal;

// The header of the application data area: ten 16-bit offsets (little-endian): the starts
// of longs, shorts, doubles, booleans, chars and texts, the former company block's start
// and end, the period block's end and the end of the data.
constexpr int kGeneralDataHeaderCount = 10;
constexpr std::uint16_t kGeneralDataHeader[kGeneralDataHeaderCount] = {20,   100,  172,  188,  370,
                                                                         405,  3107, 3107, 4663, 4663};
constexpr std::size_t kGeneralDataHeaderSize = 20;
// The company block lies at the position equal to the file's block size, which must be at
// least this so that it does not overlap the period block. Documents of older versions
// kept it between the header's offsets 6 and 7 instead (their blocks may be 4,096 bytes).
constexpr std::uint32_t kMinGeneralDataBlockSize = 4663;

// The result of refusing general data that do not fit their layout.
constexpr OSErr kBadGeneralDataErr = -2800;

// Request codes of the server exchange.
constexpr std::int32_t kLoadGeneralDataOp = 59;
constexpr std::int32_t kSaveGeneralDataOp = 62;

// One item of the server exchange: its name and the bytes as lower-case hexadecimal.
using GeneralDataItems = std::vector<std::pair<std::string, std::string>>;

// What the general data need of the server connection. The default answers "no server
// document"; the server client installs its own. Main thread.
class MGeneralDataServer {
 public:
  virtual ~MGeneralDataServer() = default;
  // A server document is open.
  virtual bool IsServerDocument() { return false; }
  // The log-in reply set "byte_swap": the general data travel in the other byte order.
  virtual bool ByteSwap() { return false; }
  // Request op with items; the reply's values by name into reply. A failing request raises
  // the connection's exception.
  virtual void Request(std::int32_t op, const GeneralDataItems& items, std::map<std::string, std::string>* reply) {
    (void)op, (void)items, (void)reply;
  }
};
MGeneralDataServer& GeneralDataServer();
void SetGeneralDataServer(MGeneralDataServer* server);  // null restores the default

// Fills the stored part of globals from the open document: from fileSys's application data
// area, or for a server document by request 59. Then repairs (a new guid or documentUUID
// where the stored one has the wrong length, a "c" country letter, missing contact roles,
// unreadable texts of later versions), decodes the period table, and sets RoundingMode and
// gSampleDocumentMarker. 0; kBadGeneralDataErr (globals unchanged) for a header or item
// that does not fit the layout; a read error of the file.
OSErr LoadGeneralData(CGlobal& globals, CFileSys* fileSys);
// Writes gGlobal's stored part (period table encoded first) into fileSys's application
// data area when a file system is given or no server document is open, else by request 62.
// 0 or the first write error.
OSErr SaveGeneralData(CFileSys* fileSys);
// Reverses the byte order of the numbers of the stored part in place: the longs, shorts and
// doubles, and the period table's two counts and four date arrays.
void SwapGeneralDataBytes(CGlobal& globals);

// The application data area's bytes as the reader takes them apart, for the file system's
// data and for tests: decodes header and areas of area (at least the header) into globals,
// zero-filling short areas; the company block is the one an older document kept between
// offsets 6 and 7 (all zeros for a current one). kBadGeneralDataErr (globals unchanged) when an offset is out of
// order or outside the area.
OSErr DecodeGeneralDataArea(const unsigned char* area, std::size_t length, CGlobal& globals);
