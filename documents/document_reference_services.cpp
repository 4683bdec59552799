/*
 * Works with two snapshots of the sequence fields: mCopy, which callers change through the
 * reference they are handed, and mTaken, the values as last read or written. Flush writes only the
 * fields where the two differ. Outside a batch each hand-over flushes and then reads again; inside
 * one the held copy is returned as it stands. The request methods keep no state and pass straight
 * on to the server routines.
 */
#include "documents/document_reference_services.h"

#include "documents/document_hooks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/server_hooks.h"

namespace {

// The counters of the longs area.
constexpr int kLongBKCounter = 0;
constexpr int kLongJNCounter = 1;
constexpr int kLongJNCounterCopy = 8;

// A sequence text and its slot in the globals.
struct TextField {
  std::string ReferenceGlobals::*field;
  const char* slot;
};
// Read and WriteChanges both walk this table, so an entry here is enough to load and save a text
// sequence.
const TextField kTextFields[] = {
    {&ReferenceGlobals::ap, "numserv_seqNum_AP"}, {&ReferenceGlobals::ci, "numserv_seqNum_CCP"},
    {&ReferenceGlobals::cr, "numserv_seqNum_CR"}, {&ReferenceGlobals::rt, "numserv_seqNum_DCR"},
    {&ReferenceGlobals::di, "numserv_seqNum_DI"}, {&ReferenceGlobals::so, "numserv_seqNum_ON"},
    {&ReferenceGlobals::jb, "numserv_nextJobNumber"},
};

ReferenceGlobals Read() {
  ReferenceGlobals g;
  g.bkCounter = gGlobal->Long(kLongBKCounter);
  g.jnCounter = gGlobal->Long(kLongJNCounter);
  g.jnCounterCopy = gGlobal->Long(kLongJNCounterCopy);
  for (const TextField& text : kTextFields) g.*text.field = gGlobal->Text(text.slot);
  g.gstCycleNum = gGlobal->Short(kShortGSTCycleNum);
  g.gstCycleEndDate = gGlobal->Long(kLongGSTCycleEndDate);
  g.agingCycle = std::uint16_t(gGlobal->Short(kShortAgingCycle));
  return g;
}

// Writes the fields of now that differ from before.
void WriteChanges(const ReferenceGlobals& now, const ReferenceGlobals& before) {
  // Comparing field by field protects direct edits of the globals: if the copy moved only
  // bkCounter from 10 to 11, a DI text set meanwhile is left alone.
  if (now.bkCounter != before.bkCounter) gGlobal->SetLong(kLongBKCounter, now.bkCounter);
  if (now.jnCounter != before.jnCounter) gGlobal->SetLong(kLongJNCounter, now.jnCounter);
  if (now.jnCounterCopy != before.jnCounterCopy) gGlobal->SetLong(kLongJNCounterCopy, now.jnCounterCopy);
  for (const TextField& text : kTextFields)
    if (now.*text.field != before.*text.field) gGlobal->SetText(text.slot, now.*text.field);
  if (now.gstCycleNum != before.gstCycleNum) gGlobal->SetShort(kShortGSTCycleNum, now.gstCycleNum);
  if (now.gstCycleEndDate != before.gstCycleEndDate) gGlobal->SetLong(kLongGSTCycleEndDate, now.gstCycleEndDate);
  if (now.agingCycle != before.agingCycle) gGlobal->SetShort(kShortAgingCycle, std::int16_t(now.agingCycle));
}

}  // namespace

ReferenceGlobals& CDocumentReferenceServices::Globals() {
  if (mBatches > 0 && mHeld) return mCopy;
  // Must precede Read, which would otherwise replace numbers handed out since the last call with
  // the older globals.
  Flush();
  mCopy = Read();
  mTaken = mCopy;
  mHeld = true;
  return mCopy;
}

void CDocumentReferenceServices::WriteGlobalArea(std::int16_t area) {
  // The area is written from the globals, so pending changes have to be in them first.
  Flush();
  gGlobal->WriteArea(area);
  // A server document's globals are the server's: they go back as its general data.
  if (IsServerClient()) SaveGeneralData(nullptr);
}

void CDocumentReferenceServices::Flush() {
  if (!mHeld) return;
  WriteChanges(mCopy, mTaken);
  mTaken = mCopy;
}

void CDocumentReferenceServices::BeginBatch() {
  // The outermost takes the globals afresh at its first hand-over.
  if (mBatches++ > 0) return;
  // Flush does nothing once mHeld is false, so earlier changes are carried over before the flag is
  // cleared.
  Flush();
  mHeld = false;
}

void CDocumentReferenceServices::EndBatch() {
  // With two nested batches the inner end takes the count from 2 to 1 and writes nothing; the
  // outer reaches 0 and flushes. An end with no batch open is ignored.
  if (mBatches > 0 && --mBatches == 0) Flush();
}

// Changes not yet flushed are dropped here, not written.
void CDocumentReferenceServices::Reset() { mHeld = false; }

bool CDocumentReferenceServices::IsServerClient() { return DocumentHooks().IsServerClient(); }

bool CDocumentReferenceServices::ServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply) {
  return DocumentServerRequest(op, params, reply);
}

bool CDocumentReferenceServices::LongServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply,
                                                   std::int16_t progressMessage) {
  return SendLongServerRequest(op, ServerRequestParams(params.begin(), params.end()), reply, progressMessage);
}

bool CDocumentReferenceServices::ServerRequestInOrder(std::int32_t op, const OrderedServerParams& params,
                                                      ServerParams* reply) {
  return SendServerRequest(op, params, reply);
}
