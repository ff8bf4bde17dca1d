/*
 * Carries out the menu commands on a selection of image files. Initialize stores the paths that
 * InvokeCommand works on; InvokeCommand asks at most one question, then loads and handles each
 * image on its own and gathers an outcome for each. Import and clear change the image in memory
 * and share one save step, while export writes a file beside the image. A failure on one file does
 * not stop the others: the outcomes end up together in one box, and the first failure becomes the
 * result.
 */
#include "desktop/MenuCommands.h"

#include "exchange/ImportReport.h"
#include "image/SaveInPlace.h"
#include "image/WriteBack.h"
#include "desktop/DesktopSettings.h"
#include "image/ImageTypes.h"
#include "desktop/ShellResults.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/stat.h>

using namespace TAVLib;

namespace {

// Code field 12: twelve identifiers reserved, as the menu has always claimed.
constexpr TavResult ReservedIdentifierCount = 12;

// The file filter and wording of one kind of import. The texts are only marked for translation
// here, since a constexpr table is fixed before a translator is installed; tr() looks them up at
// the time of use.
struct ImportFormat {
    const char* label;
    const char* pattern;
    const char* defaultSuffix;
    // Whole sentences, with and without the reader's reason: the file, (the reason,) the image.
    const char* unreadable;
    const char* unreadableBecause;
};

constexpr ImportFormat kXmlImport{
    QT_TRANSLATE_NOOP("CMenuCommands", "XML Files (*.xml)"), "*.xml", "xml",
    QT_TRANSLATE_NOOP("CMenuCommands", "\"%1\" cannot be read as an XML exchange file. The image %2 was not changed."),
    QT_TRANSLATE_NOOP("CMenuCommands",
                      "\"%1\" cannot be read as an XML exchange file (%2). The image %3 was not changed.")};
constexpr ImportFormat kCsvImport{
    QT_TRANSLATE_NOOP("CMenuCommands", "Text Files (*.txt)"), "*.txt", "txt",
    QT_TRANSLATE_NOOP("CMenuCommands", "\"%1\" cannot be read as a CSV exchange file. The image %2 was not changed."),
    QT_TRANSLATE_NOOP("CMenuCommands",
                      "\"%1\" cannot be read as a CSV exchange file (%2). The image %3 was not changed.")};

// Any command other than ImportXml gets the CSV entry, so callers must pass an import command.
const ImportFormat& ImportFormatOf(ShellCommand command)
{
    return command == ShellCommand::ImportXml ? kXmlImport : kCsvImport;
}

// Paths are kept as the file system's own bytes and decoded only to be shown.
QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString FileName(const std::string& path) { return QFileInfo(Shown(path)).fileName(); }

bool IsImportCommand(ShellCommand command)
{
    return command == ShellCommand::ImportXml || command == ShellCommand::ImportCsv;
}

QString Reason(TavResult result) { return QString::fromUtf8(GetResultMessage(result)); }

// stat runs first so that a missing or unreachable file is reported by the system's own error.
// Load runs only when Open succeeded, and the first failure is what the caller gets.
TavResult LoadImage(const std::string& path, CTavImagePtr& image)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    image = MakeTav<CTavImage>();
    TavResult result = image->Open(path);
    if (Succeeded(result))
        result = image->Load();
    return result;
}

} // namespace

// The recycle setting is read once here, so a later change to the settings file reaches only
// objects made after it.
CMenuCommands::CMenuCommands(ShellUi& ui) : m_ui(ui), m_recycleReplacedFile(ReadDesktopSettings().recycleReplacedFile)
{
    BuildTagRegistry(m_registry);
}

TavResult CMenuCommands::Initialize(std::span<const std::string> selectedPaths)
{
    if (selectedPaths.empty())
        return E_INVALIDARG;
    m_selectedPaths.assign(selectedPaths.begin(), selectedPaths.end());
    m_selectedPath = selectedPaths.front();
    return IsSupportedImagePath(m_selectedPath) ? S_OK : E_INVALIDARG;
}

TavResult CMenuCommands::QueryContextMenu(ShellMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst,
                                           uint32_t flags) const
{
    if (flags & CMF_DEFAULTONLY)
        return 0;
    ShellMenu entries = BuildContextMenu(idCmdFirst);
    // An index past the end is cut to the menu's size: with 3 entries, an index of 10 appends.
    const auto at = menu.begin() + std::min<size_t>(indexMenu, menu.size());
    menu.insert(at, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return ReservedIdentifierCount;
}

TavResult CMenuCommands::GetCommandString() const { return E_NOTIMPL; }

TavResult CMenuCommands::AddPages()
{
    if (m_ui.OpenProperties(m_selectedPath))
        return S_OK;
    ShowError(tr("The Properties window for \"%1\" could not be opened.").arg(Shown(m_selectedPath)));
    return E_INVALIDARG;
}

TavResult CMenuCommands::InvokeCommand(const ShellVerb& verb)
{
    const uint32_t* offset = std::get_if<uint32_t>(&verb);
    // A verb string leaves offset null and is refused. The upper bound has to be tested before the
    // cast below, which would accept any number.
    if (!offset || *offset > static_cast<uint32_t>(ShellCommand::Clear) || m_selectedPaths.empty())
        return E_INVALIDARG;
    const auto command = static_cast<ShellCommand>(*offset);
    // Another object's registry may have come and gone since ours was built.
    MakeCurrentTagRegistry(m_registry);

    // Nothing is asked when no selected file can be read: the box then says why for each.
    const bool anyReadable = std::ranges::any_of(m_selectedPaths, [](const std::string& path) {
        // This load is only a probe. It stops at the first readable image, and RunOnFile loads
        // each file afresh.
        CTavImagePtr image;
        return IsSupportedImagePath(path) && Succeeded(LoadImage(path, image));
    });
    // Cancelling here or in the file chooser is not a failure: it returns S_OK before any image is
    // changed and shows no report.
    if (command == ShellCommand::Clear && anyReadable && !AskToClear())
        return S_OK;
    std::string exchangeFile;
    // exchangeFile stays empty when nothing is readable, as RunOnFile then stops at the failed
    // load before it would use the name.
    if (IsImportCommand(command) && anyReadable) {
        const std::optional<std::string> chosen = ChooseExchangeFile(command);
        if (!chosen)
            return S_OK;
        exchangeFile = *chosen;
    }
    std::vector<Outcome> outcomes;
    for (const std::string& path : m_selectedPaths)
        outcomes.push_back(RunOnFile(command, path, exchangeFile));
    ShowReport(outcomes);
    // Selection order decides: outcomes of S_OK, E_INVALIDARG, S_OK give E_INVALIDARG, though two
    // files were done.
    const auto failed = std::ranges::find_if(outcomes, [](const Outcome& outcome) { return Failed(outcome.result); });
    return failed == outcomes.end() ? S_OK : failed->result;
}

bool CMenuCommands::AskToClear()
{
    // The count goes by type alone, without loading: two images of a supported type and one other
    // file give 2, even if one of the images turns out to be damaged.
    const auto images = std::ranges::count_if(m_selectedPaths, [](const std::string& path) { return IsSupportedImagePath(path); });
    const QString consequence = m_recycleReplacedFile ? tr("The originals go to the trash.") : tr("This cannot be undone.");
    return m_ui.Confirm(ShellCaption(), tr("Remove all EXIF, IPTC and XMP metadata from %1 photo(s)? %2")
                                            .arg(images)
                                            .arg(consequence));
}

std::optional<std::string> CMenuCommands::ChooseExchangeFile(ShellCommand command)
{
    const ImportFormat& format = ImportFormatOf(command);
    // "All Files (*.*)" matches every file: on this system "*.*" would hide names without a dot.
    const OpenFileFilter filters[] = {{tr(format.label), QString::fromLatin1(format.pattern)},
                                      {tr("All Files (*.*)"), QStringLiteral("*")}};
    return m_ui.ChooseFileToOpen(filters, QString::fromLatin1(format.defaultSuffix), FolderOf(m_selectedPaths.front()));
}

CMenuCommands::Outcome CMenuCommands::RunOnFile(ShellCommand command, const std::string& path,
                                                  const std::string& exchangeFile)
{
    // The file managers' filters may let other files into the selection.
    if (!IsSupportedImagePath(path))
        return {E_INVALIDARG,
                tr("\"%1\" is not an image type that Tagrove reads. It was not changed.").arg(Shown(path))};
    CTavImagePtr image;
    if (const TavResult result = LoadImage(path, image); Failed(result))
        return {result, tr("The image \"%1\" could not be read: %2.").arg(Shown(path), Reason(result))};
    switch (command) {
    case ShellCommand::ExportXml:
    case ShellCommand::ExportCsv:
        return Export(command, *image);
    case ShellCommand::ImportXml:
    case ShellCommand::ImportCsv:
        return Import(command, *image, exchangeFile);
    case ShellCommand::Clear:
        break;
    }
    return Clear(*image);
}

CMenuCommands::Outcome CMenuCommands::Export(ShellCommand command, const CTavImage& image)
{
    const bool xml = command == ShellCommand::ExportXml;
    // The suffix is added to the whole name, so photo.jpg exports to photo.jpg.xml or
    // photo.jpg.txt, and a photo.png beside it gets an export file of its own.
    const std::string target = image.GetPath() + (xml ? ".xml" : ".txt");
    const TavResult result = xml ? image.ExportXml(target) : image.ExportCsv(target);
    if (Failed(result))
        return {result, tr("The export file \"%1\" could not be written: %2.").arg(Shown(target), Reason(result))};
    return {result, tr("Exported the metadata of %1 to %2.").arg(FileName(image.GetPath()), FileName(target))};
}

CMenuCommands::Outcome CMenuCommands::Import(ShellCommand command, CTavImage& image, const std::string& exchangeFile)
{
    const ImportFormat& format = ImportFormatOf(command);
    bool understood = false;
    TavImportReport report;
    const TavResult read = command == ShellCommand::ImportXml ? image.ImportXml(exchangeFile, &understood, &report)
                                                               : image.ImportCsv(exchangeFile, &understood, &report);
    // Tested before understood, so that the box names the size as the cause and does not call the
    // file unreadable.
    if (read == TAV_E_EXCHANGE_TOOLARGE)
        return {read, tr("\"%1\" cannot be imported: %2. The image %3 was not changed.")
                          .arg(Shown(exchangeFile), Reason(read), FileName(image.GetPath()))};
    if (!understood && report.unreadable.empty())
        return {E_INVALIDARG, tr(format.unreadable).arg(Shown(exchangeFile), FileName(image.GetPath()))};
    if (!understood)
        return {E_INVALIDARG, tr(format.unreadableBecause)
                                  .arg(Shown(exchangeFile), QString::fromStdString(report.unreadable), FileName(image.GetPath()))};
    // Nothing has been saved up to here, which is what lets the messages above say that the image
    // was not changed.
    if (std::optional<Outcome> failed = CommitToFile(image))
        return *failed;
    return {S_OK, tr("Imported %1 into %2.").arg(FileName(exchangeFile), FileName(image.GetPath()))};
}

// Empties the metadata in memory; the file itself changes only through CommitToFile, whose failure
// replaces the success sentence.
CMenuCommands::Outcome CMenuCommands::Clear(CTavImage& image)
{
    image.ClearMetadata();
    image.SetMetadata({});
    if (std::optional<Outcome> failed = CommitToFile(image))
        return *failed;
    return {S_OK, tr("Removed all EXIF, IPTC and XMP metadata from %1.").arg(FileName(image.GetPath()))};
}

// The new content is written beside the image, read back and checked, and only then renamed over it.
std::optional<CMenuCommands::Outcome> CMenuCommands::CommitToFile(CTavImage& image)
{
    std::string reason;
    // The box quotes the reason written by the save, not the general message for the result code.
    const TavResult result = SaveImageInPlace(image, m_recycleReplacedFile, &reason);
    if (Succeeded(result))
        return std::nullopt;
    return Outcome{result, tr("The image \"%1\" could not be written: %2.")
                               .arg(Shown(image.GetPath()), QString::fromStdString(reason))};
}

// One box for the whole selection: what was done first, then what failed and why.
void CMenuCommands::ShowReport(const std::vector<Outcome>& outcomes)
{
    QStringList done;
    QStringList failed;
    // The conditional yields one of the two lists by reference, so each text is appended to
    // exactly one and keeps its selection order there.
    for (const Outcome& outcome : outcomes)
        (Succeeded(outcome.result) ? done : failed) << outcome.text;
    QStringList lines;
    // Only a selection of several files gets the count line: three files with one failure give "3
    // file(s): 2 done, 1 failed."
    if (outcomes.size() > 1)
        lines << tr("%1 file(s): %2 done, %3 failed.").arg(outcomes.size()).arg(done.size()).arg(failed.size());
    lines << done << failed;
    // One failure is enough for the error icon, even when the other files were done.
    m_ui.ShowMessage(failed.isEmpty() ? ShellUi::BoxIcon::Information : ShellUi::BoxIcon::Error, ShellCaption(),
                     lines.join(u'\n'));
}

void CMenuCommands::ShowError(const QString& text) { m_ui.ShowMessage(ShellUi::BoxIcon::Error, ShellCaption(), text); }
