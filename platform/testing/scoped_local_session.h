// ScopedLocalSession: the process's session environment made a local one for the life of the
// object (no secure-shell or remote-desktop markers), so that a test of what a remote session
// leaves out holds whichever session runs it.
#pragma once

#include "platform/testing/scoped_variable.h"

class ScopedLocalSession {
 private:
  ScopedVariable mSshConnection{"SSH_CONNECTION", ""};
  ScopedVariable mSshClient{"SSH_CLIENT", ""};
  ScopedVariable mRemoteDesktop{"XRDP_SESSION", ""};
};
