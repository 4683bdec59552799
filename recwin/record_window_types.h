// Registers the record window classes of this folder with the window factory under their
// window types (account 0, department 5, category 7, classification 8, currency 35), so
// list windows make them through new_by_enum and open them with InitForm (FORM id 0: the
// window's own FORM) on a selection the window then owns. Start-up, main thread.
#pragma once

void InstallRecordWindowTypes();
