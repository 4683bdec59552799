// The checks of a detail line that names an item, as the transaction window, job billing,
// imports and order processing enter it: the line's account comes from the item, must suit
// the transaction type and, where it is split by department, must exist for the department
// (for stocked sales also the item's cost-of-sales account); and the warning that an item
// going out of stock will be built automatically or go negative.
#pragma once

#include <cstdint>
#include <string>

class CDetail;
class CProduct;

// Sets the line's account from the item for the transaction type (a two-character code)
// and checks it; true when the account is set and acceptable. department (may be null) is
// the department to use when the item takes it from the line; quiet shows no alert. A
// department without a ledger for the account, a stocked sale whose cost-of-sales account
// lacks that department, and a system account on an invoice, order or quote are refused.
bool CheckItemDepartment(CDetail& line, std::uint16_t type, bool quiet, const std::string* department,
                         CProduct& item);

// Lets the user pick the department of an account split by department (the list windows'
// chooser); false when none was picked. Installed at start-up; without one the user is
// only told that the department is not valid.
using DepartmentChooser = bool (*)(const std::string& account, std::string& department);
void SetDepartmentChooser(DepartmentChooser chooser);

// Warns when a line changing the item's stock by quantity (negative: out) takes it below
// zero: that the item will be built automatically with components going negative, or that
// it is out of stock. True when a warning was shown.
bool CheckAutoBuild(CProduct& item, double quantity);
