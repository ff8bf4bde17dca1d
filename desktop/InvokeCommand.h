// tagrove-desktop invoke COMMAND [--] FILE...: a menu command run as the context menu runs it.
#pragma once

#include "desktop/ShellUi.h"

#include <span>
#include <string>

// args follow "invoke". Returns the exit status: 0 done, 1 failed or refused, 2 usage.
int RunInvoke(std::span<const std::string> args, ShellUi& ui);
