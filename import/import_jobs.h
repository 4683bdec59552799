// CImportJob: the importer of jobs into table 15 Job through the Jobs import map. The client
// must be a customer, the status open or quoted; a work-in-progress account that names no
// ledger gives way to the document's default, and a code worked out comes from the
// document's job number sequence (only in the import pass, so a check uses up no number).
// With "Update if Exists" a code the table has updates that job with the fields the map
// applies (a column, or a forced entry).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "import/importer.h"

// Messages of the jobs importer (string list 138).
constexpr std::int16_t kMsgJobCodeMissing = 63;
constexpr std::int16_t kMsgWorkInProgressAccount = 69;
constexpr std::int16_t kMsgJobStatus = 99;

class CImportJob : public CImport {
 public:
  CImportJob();
  ~CImportJob() override;

  void OpenSource(CTextFile* source) override;
  void SetUpParser() override;
  std::int32_t ImportRecord() override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  void EndPass() override { mKeys.clear(); }

  // Jobs left unchanged because another user held them.
  std::int32_t LockedOut() const { return mLockedOut; }

 private:
  // The update of the existing job of the line's code from the line: the fields the map
  // applies; 0 for a job another user holds (left as it is), else the errors.
  std::int32_t UpdateExisting(CRecord& job);
  std::int32_t CheckRecord();
  // Whether the map works the code out (from the job sequence, in the import pass): then
  // the check pass's placeholder is not a repeated code.
  bool WorkedOutCode() const;
  void ReportCode(std::int16_t message, const std::string& code, const std::string& second = {});

  bool mUpdateIfExists = false;
  std::set<std::string> mKeys;  // codes accepted in this pass
};
