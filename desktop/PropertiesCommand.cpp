/*
 * Opens the Properties window for one image, or saves a picture of that window or of the editor as
 * PNG and ends. RunProperties parses the arguments, builds the sheet and selects a tab if one was
 * asked for. Without a screenshot the sheet runs modally; with one, the sheet is shown, the event
 * loop runs, and a callback on the first paint grabs the widget and sets the exit status.
 */
#include "desktop/PropertiesCommand.h"

#include "desktop/DesktopSettings.h"
#include "desktop/WhenPainted.h"
#include "ui/editor/EditMetadataPropertyDlg.h"
#include "ui/viewer/MainDlg.h"
#include "ui/viewer/PropertiesSheet.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>

namespace {

struct PropertiesArguments {
    QString image;
    QString screenshot;
    QString editorScreenshot;
    // The family tab to select first, by its title.
    QString tab;
};

// Points to the field that an option fills, or is null for any other word, so the parser can store
// the next argument through it.
QString* OptionValue(PropertiesArguments& parsed, const QString& option)
{
    if (option == QLatin1String("--screenshot"))
        return &parsed.screenshot;
    if (option == QLatin1String("--screenshot-editor"))
        return &parsed.editorScreenshot;
    if (option == QLatin1String("--tab"))
        return &parsed.tab;
    return nullptr;
}

QString FromArgument(const std::string& arg) { return QFile::decodeName(QByteArray::fromStdString(arg)); }

bool ParseArguments(std::span<const std::string> args, PropertiesArguments& parsed)
{
    // After "--" each further word is taken as an image. An option in last place has no value to
    // take, so it falls through to the test for unknown options and fails; a second image fails as
    // well.
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const QString arg = FromArgument(args[i]);
        if (!optionsEnded && arg == QLatin1String("--"))
            optionsEnded = true;
        else if (QString* value = optionsEnded ? nullptr : OptionValue(parsed, arg); value && i + 1 < args.size())
            *value = FromArgument(args[++i]);
        else if ((!optionsEnded && arg.startsWith(QLatin1String("--"))) || !parsed.image.isEmpty())
            return false;
        else
            // The File tab shows where the photo is, whatever folder the window was started from.
            parsed.image = QFileInfo(arg).absoluteFilePath();
    }
    return !parsed.image.isEmpty() && (parsed.screenshot.isEmpty() || parsed.editorScreenshot.isEmpty());
}

void SaveAndQuit(QWidget& window, const QString& out)
{
    const bool saved = window.grab().save(out, "PNG");
    if (!saved)
        std::fputs(qPrintable(QObject::tr("tagrove-desktop: cannot write %1\n").arg(out)), stderr);
    // Ends the event loop started in RunProperties, whose exec() then returns this status.
    QApplication::exit(saved ? 0 : 1);
}

// The editor as "Edit Exif/Iptc" opens it, over a working copy that is never written back.
void ShowEditorForScreenshot(CPropertiesSheet& sheet, const QString& out)
{
    if (!sheet.Page().PrepareWorkingCopy()) {
        std::fputs(qPrintable(QObject::tr("tagrove-desktop: the image has no metadata to edit\n")), stderr);
        QApplication::exit(1);
        return;
    }
    // The editor must outlive this function, as the callback uses it after the return; hence the
    // heap and the captured pointer.
    auto* editor = new CEditMetadataPropertyDlg(sheet.Page().WorkingCopy(), &sheet);
    editor->show();
    WhenFirstPainted(*editor, [editor, out] { SaveAndQuit(*editor, out); });
}

} // namespace

int RunProperties(std::span<const std::string> args)
{
    PropertiesArguments parsed;
    if (!ParseArguments(args, parsed)) {
        std::fputs(qPrintable(QObject::tr("usage: tagrove-desktop properties [--screenshot OUT.png | --screenshot-editor "
                                          "OUT.png] [--tab FAMILY] [--] IMAGE\n")),
                   stderr);
        return 2;
    }
    CPropertiesSheet sheet(parsed.image, ViewerSettingsFrom(ReadDesktopSettings()));
    QObject::connect(&sheet.Page(), &CMainDlg::FamilyChosen, [](const QString& family) { WriteChosenFamily(family); });
    if (!parsed.tab.isEmpty() && !sheet.Page().SelectFamilyTab(parsed.tab)) {
        std::fputs(qPrintable(QObject::tr("tagrove-desktop: %1 has no %2 tab\n").arg(parsed.image, parsed.tab)), stderr);
        return 1;
    }
    // The callbacks may hold the sheet by reference because it stays on this stack until exec()
    // returns.
    if (!parsed.screenshot.isEmpty())
        WhenFirstPainted(sheet, [&sheet, out = parsed.screenshot] { SaveAndQuit(sheet, out); });
    else if (!parsed.editorScreenshot.isEmpty())
        WhenFirstPainted(sheet, [&sheet, out = parsed.editorScreenshot] { ShowEditorForScreenshot(sheet, out); });
    else {
        sheet.exec();
        return 0;
    }
    sheet.show();
    return QApplication::exec();
}
