// The import options windows of an import map, opened modally by Options... of the import
// configuration window: "Options" (FORM 19183 "F_IMPOPTIONS", CImportOptions) for transactions
// — invoice numbers checked, names and jobs created, the signs of receipts and payments, the
// rounding tolerance and the key field of transactions split over several lines — and
// "Options" (FORM 8314 "F_IMPGENOPT", CImportGenOptions) for the other tables: update if
// exists, and for items tax-inclusive sell prices and import as resources; and "Options" (FORM
// 8345 "F_IMPPAYOPTIONS", CImportPayOptions) for payments on invoices: creditor invoices
// matched by invoice or order number, the handling of credit notes when the invoices are
// worked out, and the key field of payments split over several lines. OK writes the
// choices into the map (import_map_options.h); Cancel leaves it as it was. Main thread.
#pragma once

#include <cstdint>

#include "import/import_map.h"
#include "ui/framework/form.h"

constexpr std::int16_t kImportOptionsForm = 19183;
constexpr std::int16_t kImportGeneralOptionsForm = 8314;
constexpr std::int16_t kImportPaymentOptionsForm = 8345;

class CImportOptions : public CForm {
 public:
  enum : std::int16_t {
    B_OK = 4, C_CHECK = 6, C_CREATE = 7, R_INPOS = 8, R_INNEG = 9, R_OUTPOS = 10, R_OUTNEG = 11, E_SLOP = 16,
    C_CREATEJOB = 17, T_DENORMAL = 21, M_KEY = 22, R_NOKEY = 23, R_DENORMAL = 24, T_NOKEY = 25
  };
  bool Before(void* parameter) override;
  // The key-field items follow the normalisation choice.
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void EnableKeyItems();
  CMapList* mMap = nullptr;
};

class CImportGenOptions : public CForm {
 public:
  enum : std::int16_t { B_OK = 1, C_UPDATE = 3, C_PRODINCLUSIVE = 4, C_ASRESOURCES = 5 };
  bool Before(void* parameter) override;
  void After() override;

 private:
  CMapList* mMap = nullptr;
};

class CImportPayOptions : public CForm {
 public:
  enum : std::int16_t {
    B_OK = 3, C_INVNUM = 5, C_ORDER = 6, T_DENORMAL = 8, M_KEY = 9, R_NOKEY = 10, R_DENORMAL = 11, T_NOKEY = 12,
    M_DISTRIBMETH = 17
  };
  bool Before(void* parameter) override;
  // The key-field items show only for payments split over several lines.
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  void ShowKeyItems();
  CMapList* mMap = nullptr;
};

// Whether a map of the table has an options window here (job sheet items have none).
bool HasImportOptionsWindow(std::int16_t table);
// Runs the options window of the map's table over the map; true when it was accepted.
bool RunImportOptionsWindow(CMapList& map);
