// Tax calculation over the document's tax table: the rate of a composite code's first
// component and of its secondary part, the reversed rate of a reversed code, and the split
// of one detail line's tax into its GST part and its secondary (PST) part, which posting
// and the tax return send to their own control accounts. Rates are fractions.
#pragma once

#include "foundation/dates.h"
#include "foundation/types.h"

class CRecord;
class CTaxTab;

// A simple code's plain rate on the date; a composite's first component's effective rate;
// 0 for an unknown code.
double FirstComponentRate(CTaxTab& table, ConstStr255Param code, Date1904 date);
// A composite code's full rate less its first component's; 0 for other and unknown codes.
double SecondaryRate(CTaxTab& table, ConstStr255Param code, Date1904 date);
// A reversed (type 4) code's ReversedRate1 before its Date, else ReversedRate2; 0 otherwise.
double ReversedRateForCode(CTaxTab& table, ConstStr255Param code, Date1904 date);

// The detail line's Tax split into its GST and secondary parts by the code's type: type 1
// all GST, type 2 all secondary, types 0 and 4 neither, a composite share by share of its
// components (each share rounded to cents, never past the line's tax, never of the wrong
// sign). An unknown code (or composite component) leaves both 0, logs "[ERROR] The tax
// rate %s does not exist." and answers false, so the caller refuses the transaction
// before anything is posted.
bool CalculateByType(CTaxTab& table, ConstStr255Param code, CRecord& detail, Date1904 date, double& gst,
                     double& pst);
