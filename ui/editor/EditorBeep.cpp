/*
 * Sends the beep through a replaceable function pointer; passing null to ReplaceBeep restores the
 * system beep.
 */
#include "ui/editor/EditorBeep.h"

#include <QApplication>

namespace {

void SystemBeep() { QApplication::beep(); }

BeepFunction g_beep = &SystemBeep;

} // namespace

void Beep() { g_beep(); }

BeepFunction ReplaceBeep(BeepFunction beep)
{
    BeepFunction previous = g_beep;
    g_beep = beep ? beep : &SystemBeep;
    return previous;
}
