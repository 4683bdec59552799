/*
 * Keeps the one installed port pointer and answers through a static neutral object while it is
 * null.
 */
#include "ui/framework/toolkit_books.h"

#include "foundation/process_state.h"

namespace {

MToolkitBooks sNeutral;
MToolkitBooks* sInstalled = nullptr;
const ProcessStateReset kReset([] { sInstalled = nullptr; });

}  // namespace

MToolkitBooks& ToolkitBooks() { return sInstalled ? *sInstalled : sNeutral; }

void InstallToolkitBooks(MToolkitBooks* books) { sInstalled = books; }
