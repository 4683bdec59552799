// ImportResult: the record through which a program (the shared import operation, scripts)
// starts an import run and reads its outcome.
#pragma once

#include <cstdint>

struct ImportResult {
  std::uint8_t importAfterCheck = 1;  // input: run the import pass after a clean check
  std::uint8_t tooManyErrors = 0;     // set when the run stopped at more than 1000 errors
  std::uint16_t reserved = 0;         // error flag: set when the run was refused or failed
  std::int32_t errors = 0;            // messages reported
  std::int32_t created = 0;
  std::int32_t updated = 0;
  std::int32_t installed = 0;         // scripts and forms of an XML import
  std::int32_t rejected = 0;          // lines "Skip Bad Records" left out of a one-pass import
  std::uint32_t nextSequence = 0;     // see the importers: the last written, or the table's next
  std::uint32_t firstNewSequence = 0; // the table's next sequence number when the run started
};
