// Record helpers of the tax table's units (the table itself and its standard codes), some
// shared with the job effects: texts cut into fields, money amounts stored as money, and
// the control accounts found by their System type.
#pragma once

#include <cstdint>
#include <string>

class CRecord;

namespace tax_table_detail {

// The text cut to maximum bytes (never inside a UTF-8 sequence) into the field.
void PutText(CRecord& record, std::int16_t field, const std::string& text, int maximum);
void PutShort(CRecord& record, std::int16_t field, std::int16_t value);
// The amount converted to money (DoubleToMoney) into a money field.
void PutMoney(CRecord& record, std::int16_t field, double amount);
// The Code of the nth account (in Code order) whose System is the two-letter type, the
// account skip left out; "" when there is none.
std::string AccountWithSystem(const char system[3], const std::string& skip = "", int nth = 1);
// Whether the account with that code exists and has the System type.
bool AccountHasSystem(const std::string& code, const char system[3]);

}  // namespace tax_table_detail
