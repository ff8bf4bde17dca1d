/*
 * Replaces the user in tests of shell commands: each override logs what it was given and returns
 * an answer the test set beforehand. The logged messages can also be written as text, one JSON
 * object per line, and read back into the same records.
 */
#include "ShellTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

void RecordingShellUi::ShowMessage(BoxIcon icon, const QString& caption, const QString& text)
{
    messages.push_back({icon, caption, text});
}

bool RecordingShellUi::Confirm(const QString&, const QString& text)
{
    questions << text;
    return confirmAnswer;
}

std::optional<std::string> RecordingShellUi::ChooseFileToOpen(std::span<const OpenFileFilter> filters,
                                                              const QString& defaultSuffix, const std::string&)
{
    ++openDialogs;
    // Copied, since the span only views the caller's filters and may dangle once the call is over.
    lastFilters.assign(filters.begin(), filters.end());
    lastDefaultSuffix = defaultSuffix;
    return openAnswer;
}

bool RecordingShellUi::OpenProperties(const std::string& path)
{
    propertiesOpened.push_back(path);
    return propertiesStart;
}

QByteArray MessagesAsJsonLines(const std::vector<RecordedMessage>& messages)
{
    QByteArray lines;
    for (const RecordedMessage& message : messages) {
        const QJsonObject object{{QStringLiteral("error"), message.icon == ShellUi::BoxIcon::Error},
                                 {QStringLiteral("caption"), message.caption},
                                 {QStringLiteral("text"), message.text}};
        // Compact output has no line breaks and JSON escapes those inside strings, so '\n' can
        // separate the objects.
        lines += QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    }
    return lines;
}

std::vector<RecordedMessage> MessagesFromJsonLines(const QByteArray& lines)
{
    std::vector<RecordedMessage> messages;
    for (const QByteArray& line : lines.split('\n')) {
        // The newline after the last object leaves an empty final piece.
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Only error or not was stored, so an icon other than Error comes back as Information.
        messages.push_back({object.value(u"error").toBool() ? ShellUi::BoxIcon::Error : ShellUi::BoxIcon::Information,
                            object.value(u"caption").toString(), object.value(u"text").toString()});
    }
    return messages;
}
