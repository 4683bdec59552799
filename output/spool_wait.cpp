#include "output/spool_wait.h"

#include "foundation/process_state.h"

namespace {

MSpoolWaitWindow* sWindow = nullptr;

const ProcessStateReset kReset([] { sWindow = nullptr; });

}  // namespace

void InstallSpoolWaitWindow(MSpoolWaitWindow* window) { sWindow = window; }

MSpoolWaitWindow* SpoolWaitWindow() { return sWindow; }
