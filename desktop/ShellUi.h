// What the menu commands show the user: the desktop executable implements it with Qt, the tests
// with a double, so every command runs without a display.
#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string>

// The caption of every box the menu commands show.
inline QString ShellCaption() { return QStringLiteral("Tagrove Free"); }

struct OpenFileFilter {
    QString label;   // shown as is
    QString pattern; // what it matches
};

class ShellUi {
public:
    enum class BoxIcon { Information, Error };

    virtual ~ShellUi() = default;

    virtual void ShowMessage(BoxIcon icon, const QString& caption, const QString& text) = 0;
    // Asks before something that cannot be taken back; true only when the user confirms.
    virtual bool Confirm(const QString& caption, const QString& text) = 0;
    // The chosen existing file, or nothing when the user cancels. The first filter is selected;
    // startFolder may be empty.
    virtual std::optional<std::string> ChooseFileToOpen(std::span<const OpenFileFilter> filters,
                                                        const QString& defaultSuffix, const std::string& startFolder) = 0;
    // Starts the Properties window for the file in a process of its own; false when it cannot start.
    virtual bool OpenProperties(const std::string& path) = 0;
};
