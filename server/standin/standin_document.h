// The work a server does on its own copy of a document, for the loopback stand-in of the
// server-road tests (standin_main.cpp): the requests whose answer is work on the books
// rather than a stored value - general data, reference numbers and shared variables,
// posting slices, tax-cycle stamps, stock figures and stocktakes, order counts,
// work-in-progress journals, recurring transactions, evaluations, GST returns, shared SQL databases,
// pictures and users' settings. Each is done by the program's own operations on the
// stand-in's open document, as a server would do it, so that a test can compare the books
// the client leaves on the server with the same work done on a local copy.
//
// Runs on the stand-in's main thread, which holds the document; the selections a request
// names are the selection peer's (selection_peer_test_util.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/loopback_peer_test_util.h"
#include "server/selection_peer_test_util.h"

class CStandInDocument {
 public:
  explicit CStandInDocument(wire_test::SelectionPeer& selections);
  ~CStandInDocument();
  CStandInDocument(const CStandInDocument&) = delete;
  CStandInDocument& operator=(const CStandInDocument&) = delete;

  // The reply lines (name TAB value LF) to a request this work answers; false for the
  // requests the peer answers itself (log-in, keep-alive, mutexes, files, ...).
  bool Answer(const wire_test::PeerRequest& request, std::string& reply);

  // The general data of the open document as op 59 answers them.
  std::string GeneralDataReply();

  // Another user of the server changes a shared value ("gstCycle", "gstCycleEndDate",
  // "aging", "stocktake"), as op 68 does.
  void SetSharedVariable(const std::string& name, std::int32_t value);

  // The initials of the user the session logged in, whom the server names as the poster
  // of what a posting request posts (never the name the request gives).
  std::function<std::string()> sessionInitials;

  // Hands the output of a report the stand-in ran to the peer, which serves it in chunks
  // (op 84).
  std::function<void(const std::string& bytes)> spoolOutput;

 private:
  struct SJob;
  struct SSqlDatabases;

  std::string Posting(const wire_test::PeerRequest& r);
  std::string Stamp(const wire_test::PeerRequest& r);
  std::string StockFigures(const wire_test::PeerRequest& r);
  std::string Stocktake(const wire_test::PeerRequest& r);
  std::string SharedVariable(const wire_test::PeerRequest& r, bool set);
  std::string ReferenceNumber(const wire_test::PeerRequest& r, int op);
  std::string Job(const wire_test::PeerRequest& r, int op);
  bool RunGSTReportFile(const wire_test::PeerRequest& r);
  std::string Sql(const wire_test::PeerRequest& r);
  std::string Picture(const wire_test::PeerRequest& r, int op);
  void TakeGeneralData(const wire_test::PeerRequest& r);

  wire_test::SelectionPeer& mSelections;
  std::unique_ptr<SJob> mJob;
  std::unique_ptr<SSqlDatabases> mSql;
};
