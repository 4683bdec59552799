// What posting asks of the layers above the accounting engine: where its alerts go, the
// posting user's permissions and initials, the document's stock options and the queue of
// chores that run after a command. The defaults answer as a windowless run on a local
// document without users: alerts through the UI port, chores run at once, nothing
// read-only. The document layer installs its own at open and removes it at close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CPostedTransactionsChore;

// Alert kinds of posting messages.
constexpr std::int16_t kPostingAlertError = 2;
constexpr std::int16_t kPostingAlertWarning = 3;
constexpr std::int16_t kPostingAlertNote = 4;
constexpr std::int16_t kPostingAlertLockConflict = 5;
constexpr std::int16_t kPostingAlertDamage = 6;

// Main thread.
class MPostingServices {
 public:
  virtual ~MPostingServices() = default;
  // Queues an alert for the main loop to show once posting has finished (kinds 2, 3, 4).
  virtual void PostAlertChore(const std::string& message, const std::string& detail);
  // Queues the chore that reports posted transactions to the scripts; the default runs it
  // at once (a windowless run has no idle loop between commands).
  virtual void AddChore(std::unique_ptr<CPostedTransactionsChore> chore);
  // Announces that records of the table changed through the change notices
  // (records/change_notices.h); mode 1001 refreshes lightly, 1000 adds the navigator, 0 is
  // nothing more.
  virtual void NotifyTablesChanged(std::int16_t table, std::int32_t mode);
  // Privilege 136: may post stock-transfer journals (shows its own refusal).
  virtual bool MayTransferStock() { return true; }
  // The document may not be changed (reorder reminders are then not written).
  virtual bool IsReadOnly() { return false; }
  // The logged-in user's initials for PostedBy; empty without user log-ins.
  virtual std::string PostingUserInitials() { return {}; }
  // The document keeps Inventory records whose quantity fell to zero.
  virtual bool KeepsEmptyStockRecords() { return false; }
  // Stock is kept by location.
  virtual bool StockLocationsInUse() { return false; }
  // The multi-currency option.
  virtual bool MultiCurrency() { return false; }
  // A new identifier, unique to this document, for serial or batch stock made without one
  // (a stocktake's extra units); the default numbers them within the process.
  virtual std::string NewStockIdentifier();
};

// The installed services (never null; null restores the defaults).
MPostingServices& PostingServices();
void SetPostingServices(MPostingServices* services);
