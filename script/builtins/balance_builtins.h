// Built-ins that read ledger balances from expressions: GetBalance, GetMovement and
// GetOffBalance sum a period's balance, the movement over periods, or a budget, over the
// ledgers (or off-ledger records) a search finds; CurrencyConvert converts an amount at a
// period's rates. Registered from data/intrinsics/balance.tsv.
//
// Period arguments: a date becomes the period holding it (budgets also reach future
// periods); a number is truncated and, for balances, capped at the current period. A
// period before the first one with data sums to 0; any other period the document does not
// know raises 28. Errors: 6 (count), 20 (no document), 21 (bad search), 25 (a report on a
// cash basis is running), 28.
#pragma once

#include <cstdint>

#include "script/operand_node.h"

class CParser;

// GetBalance(search, periodOrDate, [budget]): budget "A..." or "B..." sums budget A or B.
void IntrinsicGetBalance(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// GetMovement(search, from, to, [budget]): the movements (or budgets) of the periods from
// .. to; 0 when from lies after to.
void IntrinsicGetMovement(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// GetOffBalance(search, periodOrDate, [anything]): off-ledger values of the period, or with
// a third argument their budgets.
void IntrinsicGetOffBalance(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// CurrencyConvert(amount, fromCode, toCode, [periodOrDate]): amount / rate(from) * rate(to)
// at the rates of the period (default the current one; a number is raised to the first
// period with data and capped at the current one). The empty code and the home currency
// have rate 1; any other code must be a currency (27), with a usable rate (27 too).
void IntrinsicCurrencyConvert(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// While a custom report runs (the context has an error list and collects its extra
// message), a second GetBalance or GetMovement with the same search within 2 ticks sets
// this warning as the context's extra message.
// The tick clock the warning measures with (null: Ticks of foundation/dates.h); a test seam
// for a clock that stands still.
void SetRepeatedSearchClock(std::uint32_t (*ticks)());
constexpr const char* kSameSearchWarningBalance =
    "GetMovement/GetBalance called again with same search. This will make your report run more slowly than it "
    "needs to.  Use a Ledger loop.";
constexpr const char* kSameSearchWarningMovement =
    "GetMovement/GetBalance called again with same search. This will make your report run more slowly than it "
    "needs to. Use a Ledger loop.";
