// The editor's error beep, replaceable so that tests can count beeps (QApplication::beep is silent
// offscreen).
#pragma once

using BeepFunction = void (*)();

void Beep();
// Returns the function that beeped before.
BeepFunction ReplaceBeep(BeepFunction beep);
