/*
 * Escapes text for shell commands, desktop entries and key files. Each function works byte by byte
 * on a copy, so a path need not be valid UTF-8.
 */
#include "desktop/CommandLines.h"

QByteArray ShellQuoted(const QByteArray& text)
{
    QByteArray quoted = text;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    quoted.replace('\'', QByteArrayLiteral("'\\''"));
    return '\'' + quoted + '\'';
}

QByteArray DesktopExecQuoted(const QByteArray& text)
{
    QByteArray quoted("\"");
    for (const char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Doubling can come last because it adds no character that the loop escapes.
    return PercentDoubled(quoted + '"');
}

QByteArray PercentDoubled(const QByteArray& text)
{
    QByteArray doubled = text;
    return doubled.replace('%', QByteArrayLiteral("%%"));
}

QByteArray KeyFileEscaped(const QByteArray& value)
{
    QByteArray escaped;
    for (const char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}
