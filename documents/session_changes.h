// Whether a writing session changed its document. The close puts the working copy back over
// the document, synced, only when the session changed something; a session that changed
// nothing leaves the document as it was (no sync, no rename) and discards the copy and its
// journal. Nothing is lost: the document still holds everything saved.
// What counts as a change: any stored byte of the working copy made different (a record
// written or deleted, a block or index page made dirty, the file grown), the document
// globals as the close would store them, settings changes not yet saved, an index rebuild
// asked for. Not counted are the open's own bookkeeping (the state code stored as it
// opens) and the notices the open posts from the date and the books (such as a current
// period behind the date), which every open posts again, with their moving on at the
// close. Main thread.
#pragma once

#include <cstdint>

#include "foundation/path_switches.h"

// On unless the environment says BV_CLOSE_KEEPS_UNCHANGED=0 when the process starts or its
// state is reset; off, every writing close puts the working copy back.
using StCloseKeepsUnchangedDocument = StPathSwitch<&SPathSettings::closeKeepsUnchanged>;

// The working copy is in place and its open bookkeeping stored: changes count from here.
void NoteSessionStart();
// The open ran to its end: whether it changed anything beyond its bookkeeping and notices
// is known, and the globals as stored now are the baseline the close compares with.
void NoteSessionOpened();
// The document is closed or the open abandoned: no baseline.
void ForgetSessionBaseline();

// True when the session (the open included) changed nothing the close would have to keep.
// False without a baseline or with the switch off.
bool SessionLeftDocumentAsItWas();

// True when the session has changed nothing so far and every reminder due now is one the
// open posted as a notice: their moving on at the close is a regenerated notice too.
bool DueRemindersAreOpenNotices();

// Changes made in its scope are notices the open posts again at every open: not counted.
class StRegeneratedNotices {
 public:
  StRegeneratedNotices();
  ~StRegeneratedNotices();
  StRegeneratedNotices(const StRegeneratedNotices&) = delete;
  StRegeneratedNotices& operator=(const StRegeneratedNotices&) = delete;

 private:
  std::uint64_t mBefore;
};
