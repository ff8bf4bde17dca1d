// The menu commands' object: decides from the first selected file whether it is an image, offers
// the export, import and clear entries, runs them on every selected image and reports all of them
// in one message box.
#pragma once

#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "desktop/ShellMenu.h"
#include "desktop/ShellUi.h"

#include <QCoreApplication>

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// A command offset, or a verb string (which the object does not take).
using ShellVerb = std::variant<uint32_t, std::string>;

class CMenuCommands {
    Q_DECLARE_TR_FUNCTIONS(CMenuCommands)

public:
    explicit CMenuCommands(ShellUi& ui);

    // Keeps every path; S_OK when the first is a supported image, E_INVALIDARG otherwise.
    TAVLib::TavResult Initialize(std::span<const std::string> selectedPaths);
    // Inserts the entries at indexMenu; returns the reserved identifier count (12), or 0 and
    // nothing inserted for CMF_DEFAULTONLY.
    TAVLib::TavResult QueryContextMenu(ShellMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t flags) const;
    // Import asks for the exchange file once and clear asks for confirmation once; then every
    // selected file is done in turn. Returns the first failure, or S_OK.
    TAVLib::TavResult InvokeCommand(const ShellVerb& verb);
    TAVLib::TavResult GetCommandString() const;
    // Opens the Properties window of the selected file.
    TAVLib::TavResult AddPages();

    const std::string& SelectedPath() const { return m_selectedPath; }

private:
    // What happened to one file: a sentence for the box.
    struct Outcome {
        TAVLib::TavResult result;
        QString text;
    };

    bool AskToClear();
    std::optional<std::string> ChooseExchangeFile(ShellCommand command);
    Outcome RunOnFile(ShellCommand command, const std::string& path, const std::string& exchangeFile);
    Outcome Export(ShellCommand command, const TAVLib::CTavImage& image);
    Outcome Import(ShellCommand command, TAVLib::CTavImage& image, const std::string& exchangeFile);
    Outcome Clear(TAVLib::CTavImage& image);
    // A failed outcome when the image could not be written, else nothing.
    std::optional<Outcome> CommitToFile(TAVLib::CTavImage& image);
    void ShowReport(const std::vector<Outcome>& outcomes);
    void ShowError(const QString& text);

    ShellUi& m_ui;
    TAVLib::CTagsRegistryServer m_registry;
    bool m_recycleReplacedFile = false;
    std::string m_selectedPath;
    std::vector<std::string> m_selectedPaths;
};
