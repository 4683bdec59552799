// Installs the transaction window with the window factory (window kind 3), so that the
// Transactions list, enquiries and scripts open transactions in it; and opens a new
// transaction of a type from the program's commands. Start-up and main thread.
#pragma once

#include <cstdint>

class CTrnForm;

void InstallTransactionWindowType();
// A new transaction window of the type (two letters, "DI"); null when it did not open.
CTrnForm* OpenNewTransactionWindow(std::uint16_t type);
// The transaction type a type command (5900-5904, 5925, 5926, 5928) starts; 0 for another command.
std::uint16_t TypeOfTypeCommand(std::int32_t command);
