// CPrintOptions: what a print dialog remembers per document and per kind of output - the
// destination, the page dressing of reports, the title or form message, the margins, the
// printer and its page setup, the pyjama stripes of list pages, the dialog's own option
// bits and the e-mail subject and template. Stored in the document's resources under the
// id that names the dialog (199 record lists, 204 invoices, 205 statements, 207 account
// movements, ...).
//
// 'POpt' resource (big-endian, items packed one after another; a short resource reads
// the missing items as 0):
//   offset  size  field
//   0       2     destination (signed)
//   2       4     list flags
//   6       1     show title (0/1)
//   7       1     show date
//   8       1     show page numbers
//   9       1+n   title (length byte, n <= 255 bytes)
//   10+n    2     stripe mode (signed: 0 none, N > 0 lines every N rows, N < 0 bands)
//   12+n    2     stripe red      (all three 0 on load: the default colour)
//   14+n    2     stripe green
//   16+n    2     stripe blue
//   18+n    2     margin-window mode (the value is the low byte)
// Beside it under the same id: 'PNAM' the printer name, 'PREC' its settings bytes, 'Land'
// landscape (1 byte), 'MARG' the margins as four big-endian 16-bit values (left, top,
// right, bottom; 54 each when missing), 'SCAL' the print scale (25-400, else 100).
// 'Subj' the mail subject and
// 'Tmpl' the template name, length-prefixed strings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "foundation/types.h"

class CXDataFile;

// Destination codes of the print dialogs.
enum PrintDestination : std::int32_t {
  kDestinationPrinter = 0,
  kDestinationPreview = 1,
  kDestinationTextFile = 2,
  kDestinationPrinterNoDialog = 3,
  kDestinationClipboard = 4,
  kDestinationHTMLFile = 5,
  kDestinationEmail = 6,
  kDestinationThumbnail = 7,
  kDestinationWord = 8,
  kDestinationExcel = 9,
  kDestinationSystemPDF = 10,
  kDestinationPDFFile = 11,
  kDestinationXMLSpool = 14,
};

// The printer of an output and its page setup. An empty name is the default printer.
struct PrintRecord {
  std::string printerName;   // at most 255 bytes
  std::string settings;      // the printer's own settings bytes, kept as they are
  bool landscape = false;
  bool operator==(const PrintRecord&) const = default;
};

// Lives on the stack or as a global (Dispose refuses); one thread.
class CPrintOptions : public CObject {
 public:
  static constexpr FourCharCode kClassTag = MakeFourCharCode("RMD_");

  CPrintOptions() = default;
  CPrintOptions(const CPrintOptions&) = default;
  CPrintOptions& operator=(const CPrintOptions&) = default;

  // Never: the record is not dynamically allocated ("[FAIL]").
  void Dispose() override;
  CObject* Clone() override;

  // Fills the record from the document's resources of that id; without a 'POpt' the
  // destination, flags, title and page dressing take their defaults and the stripes keep
  // their values. Nothing without a data file.
  void Load(CXDataFile* file, std::int16_t id);
  // Writes it back (the saved title instead of the typed one when titleOverridden).
  void Save(CXDataFile* file, std::int16_t id);

  // The 'POpt' bytes of the record, and reading them into it.
  std::string EncodeOptions() const;
  void DecodeOptions(const std::string& bytes);

  FourCharCode classTag = kClassTag;
  std::uint16_t flags = 0x5F;
  PrintRecord printRecord;
  std::array<std::int32_t, 4> margins{54, 54, 54, 54};  // left, top, right, bottom (points)
  std::int16_t printScale = 100;                         // percent, 25 to 400
  std::string title;                                    // at most 255 bytes
  std::int32_t destination = kDestinationPreview;
  bool showTitle = true;
  bool showDate = true;
  bool showPageNumbers = true;
  bool noPrinter = false;
  std::int32_t listFlags = 0;
  std::int16_t stripeMode = 0;
  std::array<std::uint16_t, 3> stripeColour{0xFFFF, 0xEEEE, 0x8000};
  std::uint8_t marginWindowMode = 1;
  bool titleOverridden = false;
  std::string savedTitle;
  std::string mailSubject;   // at most 255 bytes
  std::string mailTemplate;  // at most 63 bytes
};

// Whether the document holds a 'POpt' record under that id.
bool HasStoredPrintOptions(CXDataFile* file, std::int16_t id);

// The four records the form dialogs keep for the life of the process.
extern CPrintOptions gInvoicePrintOptions;
extern CPrintOptions gLabelPrintOptions;
extern CPrintOptions gReportFormPrintOptions;
extern CPrintOptions gStatementPrintOptions;
