// CSelectRecord: the Select window (FORM 6620 "F_SELTRANS") of the correction commands
// (accounting/correction_commands.h): the candidate records of a command (names for the
// refunds, else transactions) in a list with the command's column set, the record handed
// over highlighted and revealed, and "Continue..." available while some row is highlighted.
// Continue leaves the source selection holding the highlighted records; Cancel leaves it
// as it was. New, Delete and Duplicate do nothing here; Sum Selection totals highlighted
// transactions. Main thread.
#pragma once

#include <cstdint>

#include "records/owned_record.h"
#include "ui/framework/form.h"

class CRecList;
struct SelectRequest;

constexpr std::int16_t kSelectRecordForm = 6620;

class CSelectRecord : public CForm {
 public:
  enum Item : std::int16_t { L_LIST = 1, T_PROMPT = 3, B_CANCEL = 4, B_OK = 5, B_ICON = 7 };

  // The request stays the caller's; the window works on a copy of its selection.
  explicit CSelectRecord(SelectRequest& request) : mRequest(&request) {}
  void Setup(void* parameter) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void AdjustControls() override;
  void After() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  CRecList* List() const { return mList; }

 private:
  bool IsTransactionList() const;
  void SumHighlighted();
  SelectRequest* mRequest = nullptr;
  OwnedRecord mRecord;  // over the window's copy of the candidates
  CRecList* mList = nullptr;
  bool mBuilt = false;  // every item made
};

// The Select window for the request, run modally; without windows the request's own answer
// (RunSelectStep). The windows whose correction commands offer candidates hand it over
// with the command.
bool RunSelectRecord(SelectRequest& request);
