// The menu commands' object: decides from the first selected file whether it is an image, offers
// the export, import and clear entries, runs them and reports the end in a message box.
#pragma once

#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "shell/ShellMenu.h"
#include "shell/ShellUi.h"

#include <span>
#include <string>
#include <variant>

// A command offset, or a verb string (which the object does not take).
using ShellVerb = std::variant<uint32_t, std::string>;

class CTagroveShlExt {
public:
    explicit CTagroveShlExt(ShellUi& ui);

    // Keeps the first path; S_OK for a supported image, E_INVALIDARG otherwise.
    TAVLib::TavResult Initialize(std::span<const std::string> selectedPaths);
    // Inserts the entries at indexMenu; returns the reserved identifier count (12), or 0 and
    // nothing inserted for CMF_DEFAULTONLY.
    TAVLib::TavResult QueryContextMenu(ShellMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t flags) const;
    TAVLib::TavResult InvokeCommand(const ShellVerb& verb);
    TAVLib::TavResult GetCommandString() const;
    // Opens the Properties window of the selected file.
    TAVLib::TavResult AddPages();

    const std::string& SelectedPath() const { return m_selectedPath; }

private:
    TAVLib::TavResult Export(ShellCommand command, const TAVLib::CTavImage& image);
    TAVLib::TavResult Import(ShellCommand command, TAVLib::CTavImage& image);
    TAVLib::TavResult Clear(TAVLib::CTavImage& image);
    TAVLib::TavResult CommitToFile(TAVLib::CTavImage& image);
    void ShowError(const QString& text);

    ShellUi& m_ui;
    TAVLib::CTagsRegistryServer m_registry;
    bool m_recycleReplacedFile = false;
    std::string m_selectedPath;
};
