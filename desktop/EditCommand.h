// tagrove-desktop edit [--] IMAGE: only the editor, as the file managers' pages open it; OK saves
// as the Properties window does and reports a failed save in its box.
#pragma once

#include <span>
#include <string>

// The arguments after "edit"; 0 when the editor ran, 1 when the image cannot be edited, 2 usage.
int RunEdit(std::span<const std::string> args);
