// The aged balances block: what every customer (receivables, "AR") or supplier (payables,
// "AP") owed at the end of a period, in four age buckets with the tax part and the balance,
// optionally invoice by invoice, then totals per currency and the control accounts'
// balances to reconcile them against. A custom report's Heading part runs it
// ("#!Builtin-AgedReceivables", "#!Builtin-AgedPayables"). Main thread.
#pragma once

#include <cstdint>

class CReport;

// Age buckets: -3 "3 months+", -2, -1, 0 "Current". The bucket of an invoice of period
// invoice seen from period asAt (periods p = 100 * year + n): the difference in periods,
// held to -3 .. 0.
int AgedBucket(std::int16_t invoice, std::int16_t asAt, std::int16_t periodsPerYear);

// Writes the block into the open report for kind "AR" or "AP" as at period asAt; false when
// the user or the device stopped it.
bool WriteAgedBalances(CReport& report, const char* kind, std::int16_t asAt, bool showInvoices);
