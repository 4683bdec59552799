// The last levelled message of the log (log.h's GetLastMessage, the text the script built-in
// GetLastErrorMessage answers) can be forgotten: the command-line shell does so after each
// reply, so that a command's diagnostic is never an earlier command's.
#pragma once

// Forgets the last levelled message; GetLastMessage then answers "" until the next one.
void ForgetLastMessage();
