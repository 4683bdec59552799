// The form layout file: a data file whose whole content is one resource list ("MooM" blob
// whose version word is the file type). Resources of a layout ("n" the item count of
// section 1, "k" the section count):
//   'VERS' 0     int16 format version, written 4; 5 or more is refused (absent: 0)
//   'VERS' 1     length-prefixed form version text
//   'FHDR' 0     layout header (below); a file without it cannot be read
//   'DOCI' 0     stored print settings record;  'PNAM' 0 printer name
//   'MARG' 0     four int16 margins (absent: 54 each);  'Land' 0 int16;  'SCAL' 0 int16
//   'STR#' 128   string list of the font names the items use
//   'FOBJ' 1..n  the items of section 1 in drawing order (form_item.h)
//   'FSEC' 1..k-1  sections 2..k: a nested resource list (blob type 'FSEC') holding
//                'NSIT' 0 (int16 item count m), 'FOBJ' 1..m and those items' side resources
//   'TEXT' 5000  comment;  'Atch' 1 attachment name template
//   'Priv' *     signatures; every save removes them
//   item side resources under the item's id: 'exat', 'ttip', 'etip', 'coch', 'disp',
//                'qkey', 'TEXT', 'styl', '.EMF', 'GRAF', '.PDF', 'CBLB'
//
// Layout header ('FHDR' 0):
//   size  field
//      2  version (4)               2  itemCount of section 1
//      2  formWidth                 2  formHeight
//      2  hSpacing                  2  vSpacing
//      2  printOrder              1+n  copiesFunction
//      1  silentFontSubstitution    1  confirmAfterPrinting
//      1  chequeStationery          1  askStartLabel
//      1  autoScale                 1  hideFormulas
//      1  showBaselines             1  showInvisibles
//      1  hideConditionalInvisibles 1  runOnServer
//      2  extraSections (0..5)  6x(1+n) sectionCopies
// A header field past the end of the data reads as 0 (a string as empty). chequeStationery
// (1: a remittance layout printed on cheques) was a reserved byte that every writer stored
// as 0, so layouts from before it read as plain remittances.
//
// Damage is refused with an error and nothing read: an unreadable map, a version of 5 or
// more, no header, more than five extra sections and an item code not in the table. An item
// record of version 2 or more ends its section (the items before it are kept), as newer
// designers expect; so does an item record that the header or 'NSIT' counts but the file
// lacks, logged as "[ERROR] layout item i of section n is missing; the items after it are not
// read". A missing 'FSEC' ends the sections there: the ones before it are read, and the log
// says "[ERROR] layout section n is missing; the sections after it are not read".
#pragma once

#include <string>

#include "forms/form_layout.h"
#include "foundation/types.h"
#include "output/print_options.h"

class CBlobList;
class CXDataFile;

// Reads the layout file (its type from its name) into layout, which is replaced. False with
// error set ("[ERROR] ..."), layout left empty, when the file is refused.
bool ReadFormLayout(CXDataFile& file, FormLayout& layout, bool localiseHints, std::string& error);
// The same from a resource list already read (fileType is the file's type).
bool ReadFormLayoutMap(CBlobList& map, FourCharCode fileType, FormLayout& layout, bool localiseHints,
                       std::string& error);

// Writes layout as the whole content of the file (atomically, through the data file's map
// writer): unused fonts dropped from its font list and the items renumbered to it. 0 or
// the error of the write.
OSErr WriteFormLayout(CXDataFile& file, FormLayout& layout);
// Rewrites only the page of the layout (its header: form size, spacing, print order and the
// label and scaling flags; and its margins) into the file, every other resource kept as it
// is. layout must have been read from that file. 0 or the error of the read or the write.
OSErr WriteFormLayoutPage(CXDataFile& file, const FormLayout& layout);
// Fills map (emptied first) with the layout's resources.
void WriteFormLayoutMap(CBlobList& map, FormLayout& layout);

// The layout's page set-up as a print record (its printer, settings bytes and orientation),
// and the record made the layout's. A layout that names neither a printer nor settings nor
// landscape keeps no print settings in its file.
PrintRecord LayoutPrintRecord(const FormLayout& layout);
// Whether the layout file is signed (holds its first signature); a file that cannot be read
// is not.
bool FormLayoutFileIsSigned(CXDataFile& file);
void SetLayoutPrintRecord(FormLayout& layout, const PrintRecord& record);
