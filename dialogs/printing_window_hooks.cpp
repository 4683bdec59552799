#include "dialogs/printing_window_hooks.h"

#include <utility>

namespace {

const PrintingWindowHooks* sCurrent = nullptr;

}  // namespace

StPrintingWindowHooks::StPrintingWindowHooks(PrintingWindowHooks hooks) : mHooks(std::move(hooks)), mEarlier(sCurrent) {
  sCurrent = &mHooks;
}

StPrintingWindowHooks::~StPrintingWindowHooks() { sCurrent = mEarlier; }

const PrintingWindowHooks* CurrentPrintingWindowHooks() { return sCurrent; }
