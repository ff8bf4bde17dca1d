// The menu commands' boxes and Open dialog as Qt widgets.
#pragma once

#include "desktop/ShellUi.h"

// Each box and dialog runs modally and returns only once the user has answered, whereas the
// Properties window starts as a detached process of the same executable.
class QtShellUi final : public ShellUi {
public:
    void ShowMessage(BoxIcon icon, const QString& caption, const QString& text) override;
    bool Confirm(const QString& caption, const QString& text) override;
    std::optional<std::string> ChooseFileToOpen(std::span<const OpenFileFilter> filters, const QString& defaultSuffix,
                                                const std::string& startFolder) override;
    bool OpenProperties(const std::string& path) override;
};
