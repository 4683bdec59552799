// The reference-number sequences of the open local document, kept in its globals: the
// BK and JN counters (longs 0 and 1, the second journal counter longs 8), the texts of the
// AP, CI, CR, RT, DI, SO and JB sequences (the numserv_ slots), the aging cycle and the
// tax cycle. The sequences work on a copy of these fields; every hand-over of the copy
// first carries the copy's changes into the globals and takes the globals afresh, so a
// change made on either side is kept, and the globals are saved with the document. A batch
// (StReferenceBatch) keeps the copy it first took until it ends: its numbers neither read
// nor write the globals one by one.
// Installed at open and removed at close by the document services (document_services.h).
#pragma once

#include "accounting/reference_numbers.h"

class CDocumentReferenceServices : public MReferenceServices {
 public:
  ReferenceGlobals& Globals() override;
  // A server document is open: the document hooks' answer; its requests go through the
  // server client's request routine (foundation/server_hooks.h).
  bool IsServerClient() override;
  bool ServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply) override;
  bool ServerRequestInOrder(std::int32_t op, const OrderedServerParams& params, ServerParams* reply) override;
  // Sent from the server client's worker thread while the progress window moves.
  bool LongServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply,
                         std::int16_t progressMessage) override;
  // Journals the area (0: the whole general block) after carrying the copy's changes; on
  // a server document the general data go back to the server (op 62).
  void WriteGlobalArea(std::int16_t area) override;
  // Inside a batch the copy, once taken, is handed out again as it stands; the outermost
  // end carries its changes into the globals.
  void BeginBatch() override;
  void EndBatch() override;
  // Carries the copy's changes into the globals (before they are saved).
  void Flush();
  // Forgets the copy: the next hand-over takes the globals afresh.
  void Reset();

 private:
  ReferenceGlobals mCopy;
  ReferenceGlobals mTaken;
  bool mHeld = false;
  int mBatches = 0;  // batches open
};
