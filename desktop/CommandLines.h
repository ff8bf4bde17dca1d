// The quoting each file manager's command line needs, so that any binary path survives it.
#pragma once

#include <QByteArray>

// A single argument for /bin/sh and for GLib's argument splitter: 'text' with ' written '\''.
QByteArray ShellQuoted(const QByteArray& text);
// A quoted argument of a Desktop Entry Exec line: "text" with " ` $ \ escaped, % doubled.
QByteArray DesktopExecQuoted(const QByteArray& text);
// Field codes expand '%': a literal one is written twice.
QByteArray PercentDoubled(const QByteArray& text);
// A key file's string value: backslash, newline, tab and carriage return escaped.
QByteArray KeyFileEscaped(const QByteArray& value);
