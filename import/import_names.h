// CImportNames: the importer of customers and suppliers into table 10 Name through the
// Names import map. It makes a code from the name when asked to work it out, finds the
// receivables and payables control accounts, catches a code given twice in one file before
// anything is written, checks control accounts, types, price code, tax code and currency
// of every line, and with "Update if Exists" updates the name a code already has.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "import/importer.h"

// Messages of the names importer (string list 138).
constexpr std::int16_t kMsgTaxCodeMissing = 24;
constexpr std::int16_t kMsgNameWrongType = 38;
constexpr std::int16_t kMsgCodeInUse = 41;
constexpr std::int16_t kMsgNameCodeMissing = 42;
constexpr std::int16_t kMsgReceivablesAccount = 60;
constexpr std::int16_t kMsgPayablesAccount = 61;
constexpr std::int16_t kMsgPriceCode = 77;
constexpr std::int16_t kMsgRecordLocked = 83;
constexpr std::int16_t kMsgCurrencyError = 89;

class CImportNames : public CImport {
 public:
  CImportNames();
  ~CImportNames() override;

  void OpenSource(CTextFile* source) override;
  void SetUpParser() override;
  std::int32_t ImportRecord() override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  bool FindExisting() override;
  void EndPass() override { mKeys.clear(); }

  // Records left unchanged because another user held their lock.
  std::int32_t LockedOut() const { return mLockedOut; }

 private:
  struct AccountInfo {
    std::string code;
    std::string system;  // "AR", "AP" or blanks
    std::string currency;
  };

  // The accounts of the document, read once per run (a names import changes none).
  void LoadAccounts();
  const AccountInfo* FindAccount(const std::string& code) const;
  const AccountInfo* FirstAccountOfSystem(const std::string& system, const std::string* currency) const;
  // The record's field as text (whole long texts too).
  std::string FieldText(std::int16_t field);
  void SetFieldText(std::int16_t field, const std::string& text);
  std::int32_t FieldNumber(std::int16_t field);
  // The number of names with the code, and (when exactly one) positions the lookup on it.
  std::int32_t CountNamesWithCode(const std::string& code);
  // The checks of one line; the error count.
  std::int32_t CheckRecord();
  // Writes the line: an update of the existing name or a new name.
  std::int32_t WriteRecord();

  bool mUpdateIfExists = false;
  int mSmartDepth = 0;
  std::set<std::string> mKeys;  // codes accepted in this pass
  std::vector<AccountInfo> mAccounts;
  std::unique_ptr<CSelection, ObjectDisposer> mLookup;
  std::unique_ptr<CRecord, ObjectDisposer> mFound;
};
