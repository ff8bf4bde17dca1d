// A ShellUi that records what the menu commands show and answers the Open dialog as told.
#pragma once

#include "desktop/ShellUi.h"

#include <QStringList>

#include <vector>

struct RecordedMessage {
    ShellUi::BoxIcon icon;
    QString caption;
    QString text;
};

class RecordingShellUi final : public ShellUi {
public:
    void ShowMessage(BoxIcon icon, const QString& caption, const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
    std::optional<std::string> ChooseFileToOpen(std::span<const OpenFileFilter> filters, const QString& defaultSuffix,
                                                const std::string& startFolder) override;
    bool OpenProperties(const std::string& path) override;

    // What the Open dialog answers; nothing cancels it.
    std::optional<std::string> openAnswer;
    bool propertiesStart = true;
    // What a confirmation answers.
    bool confirmAnswer = true;

    std::vector<RecordedMessage> messages;
    QStringList questions;
    int openDialogs = 0;
    std::vector<OpenFileFilter> lastFilters;
    QString lastDefaultSuffix;
    std::vector<std::string> propertiesOpened;
};

// The recorded messages as one JSON object per line, and back.
QByteArray MessagesAsJsonLines(const std::vector<RecordedMessage>& messages);
std::vector<RecordedMessage> MessagesFromJsonLines(const QByteArray& lines);
