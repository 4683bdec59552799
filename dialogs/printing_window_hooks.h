// What a printing window that chooses names (statements, transaction forms, a payment
// run's preview) lends the scripts that run while it is open: FindRecordsInListWindow's
// "*Select_Names" puts the names it would print for into a list of names, and
// TestMailRender expands a template against the records its e-mail output would send
// first. The innermost such window that runs is the one asked. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CSelection;

struct PrintingWindowHooks {
  // Fills a selection of names with the window's current choice of names.
  std::function<void(CSelection& names)> selectNames;
  // The transaction (its sequence number, 0 none) and the name (its code) of the first
  // message its e-mail output would send.
  std::function<void(std::uint32_t& transaction, std::string& nameCode)> mailRecords;
};

// Lends the hooks for its own lifetime (the window's modal run), the earlier ones back after.
class StPrintingWindowHooks {
 public:
  explicit StPrintingWindowHooks(PrintingWindowHooks hooks);
  ~StPrintingWindowHooks();
  StPrintingWindowHooks(const StPrintingWindowHooks&) = delete;
  StPrintingWindowHooks& operator=(const StPrintingWindowHooks&) = delete;

 private:
  PrintingWindowHooks mHooks;
  const PrintingWindowHooks* mEarlier;
};

// The hooks of the printing window that runs; null when none does.
const PrintingWindowHooks* CurrentPrintingWindowHooks();
