/*
 * Carries out the context menu's commands on one image: exporting, importing and clearing its
 * metadata, and opening its Properties window. Initialize stores the path that AddPages and
 * InvokeCommand work on, so it has to come first. InvokeCommand loads the image from disk each
 * time and dispatches on the menu offset. Export writes a separate file, while Import and Clear
 * change the loaded image and then share CommitToFile to replace the original. Messages to the
 * user go through ShellUi.
 */
#include "shell/TagroveShlExt.h"

#include "exchange/ImportReport.h"
#include "image/SaveInPlace.h"
#include "image/WriteBack.h"
#include "shell/DesktopSettings.h"
#include "image/ImageTypes.h"
#include "shell/ShellResults.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/stat.h>

using namespace TAVLib;

namespace {

// The double space is the established wording.
const QString ExportCompletedText =
    QStringLiteral("Export completed. The resulting  files have the same names as the source images, but their "
                   "extensions are different from those of the source images.");
const QString ImportCompletedText = QStringLiteral("Import completed.");
const QString ClearCompletedText = QStringLiteral("Exif/Iptc/Xmp data has been cleared successfully.");

// Code field 12: twelve identifiers reserved, as the menu has always claimed.
constexpr TavResult ReservedIdentifierCount = 12;

// What the file chooser and the messages need for one exchange format. formatName carries its
// article because it is spliced into a sentence: "cannot be read as an XML exchange file".
struct ImportFormat {
    std::array<OpenFileFilter, 2> filters;
    QString defaultSuffix;
    QString formatName;
};

// "All Files (*.*)" matches every file: on this system "*.*" would hide names without a dot.
const ImportFormat& ImportFormatOf(ShellCommand command)
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const ImportFormat xml{{{{QStringLiteral("XML Files (*.xml)"), QStringLiteral("*.xml")},
                                    {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}}},
                                  QStringLiteral("xml"),
                                  QStringLiteral("an XML")};
    static const ImportFormat csv{{{{QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")},
                                    {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}}},
                                  QStringLiteral("txt"),
                                  QStringLiteral("a CSV")};
    return command == ShellCommand::ImportXml ? xml : csv;
}

// Paths are byte strings in the file system's encoding; this decodes them for display only. File
// access keeps using the original bytes.
QString Shown(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString Reason(TavResult result) { return QString::fromUtf8(GetResultMessage(result)); }

TavResult LoadImage(const std::string& path, CTavImagePtr& image)
{
    struct stat info;
    // Checked before opening so that a missing or unreachable file is reported with the system's
    // own reason. The contents of info are not needed.
    if (::stat(path.c_str(), &info) != 0)
        return ResultFromErrno(errno);
    image = MakeTav<CTavImage>();
    // Load runs only after a successful Open. The image pointer is set even when either fails, so
    // callers must go by the result.
    TavResult result = image->Open(path);
    if (Succeeded(result))
        result = image->Load();
    return result;
}

} // namespace

// The recycle setting is read once here, so an edit to the settings file while this object lives
// does not affect its saves.
CTagroveShlExt::CTagroveShlExt(ShellUi& ui) : m_ui(ui), m_recycleReplacedFile(ReadDesktopSettings().recycleReplacedFile)
{
    BuildTagRegistry(m_registry);
}

TavResult CTagroveShlExt::Initialize(std::span<const std::string> selectedPaths)
{
    if (selectedPaths.empty())
        return E_INVALIDARG;
    // Of several selected files only the first is used. It is stored before the type check, so a
    // refused call also replaces the earlier path.
    m_selectedPath = selectedPaths.front();
    return IsSupportedImagePath(m_selectedPath) ? S_OK : E_INVALIDARG;
}

TavResult CTagroveShlExt::QueryContextMenu(ShellMenu& menu, uint32_t indexMenu, uint32_t idCmdFirst,
                                           uint32_t flags) const
{
    // Zero tells the caller that no identifiers were used, and the menu stays as it was.
    if (flags & CMF_DEFAULTONLY)
        return 0;
    ShellMenu entries = BuildContextMenu(idCmdFirst);
    // Clamped because an iterator past the end would be undefined: with 4 entries, index 2 inserts
    // before the third and index 10 appends.
    const auto at = menu.begin() + std::min<size_t>(indexMenu, menu.size());
    menu.insert(at, std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return ReservedIdentifierCount;
}

TavResult CTagroveShlExt::GetCommandString() const { return E_NOTIMPL; }

TavResult CTagroveShlExt::AddPages()
{
    if (m_ui.OpenProperties(m_selectedPath))
        return S_OK;
    ShowError(QStringLiteral("The Properties window for \"%1\" could not be opened.").arg(Shown(m_selectedPath)));
    return E_INVALIDARG;
}

TavResult CTagroveShlExt::InvokeCommand(const ShellVerb& verb)
{
    // get_if gives nullptr when the verb holds something other than a numeric offset, so such
    // verbs are refused. The range check comes before the cast and relies on Clear being the
    // highest command; a command added after it would be refused until this bound moves.
    const uint32_t* offset = std::get_if<uint32_t>(&verb);
    if (!offset || *offset > static_cast<uint32_t>(ShellCommand::Clear))
        return E_INVALIDARG;
    const auto command = static_cast<ShellCommand>(*offset);
    // Another object's registry may have come and gone since ours was built.
    MakeCurrentTagRegistry(m_registry);

    // Loading anew for each command means it starts from the file's present content, with nothing
    // left over from an earlier command.
    CTavImagePtr image;
    if (const TavResult result = LoadImage(m_selectedPath, image); Failed(result)) {
        ShowError(QStringLiteral("The image \"%1\" could not be read: %2.").arg(Shown(m_selectedPath), Reason(result)));
        return result;
    }
    switch (command) {
    case ShellCommand::ExportXml:
    case ShellCommand::ExportCsv:
        return Export(command, *image);
    case ShellCommand::ImportXml:
    case ShellCommand::ImportCsv:
        return Import(command, *image);
    case ShellCommand::Clear:
        return Clear(*image);
    }
    // Reached only by a value within the bound above that has no case, such as a newly added
    // command.
    return E_INVALIDARG;
}

TavResult CTagroveShlExt::Export(ShellCommand command, const CTavImage& image)
{
    const bool xml = command == ShellCommand::ExportXml;
    // The suffix is appended, not substituted: photo.jpg exports to photo.jpg.xml, so photo.jpg
    // and photo.png in one folder don't share an export file.
    const std::string target = image.GetPath() + (xml ? ".xml" : ".txt");
    const TavResult result = xml ? image.ExportXml(target) : image.ExportCsv(target);
    if (Failed(result)) {
        ShowError(QStringLiteral("The export file \"%1\" could not be written: %2.").arg(Shown(target), Reason(result)));
        return result;
    }
    m_ui.ShowMessage(ShellUi::BoxIcon::Information, ShellCaption(), ExportCompletedText);
    return result;
}

TavResult CTagroveShlExt::Import(ShellCommand command, CTavImage& image)
{
    const ImportFormat& format = ImportFormatOf(command);
    const std::optional<std::string> chosen =
        m_ui.ChooseFileToOpen(format.filters, format.defaultSuffix, FolderOf(image.GetPath()));
    // Cancelling the chooser is not an error: nothing is shown and the image is left alone.
    if (!chosen)
        return S_OK;
    bool understood = false;
    TavImportReport report;
    const TavResult read = command == ShellCommand::ImportXml ? image.ImportXml(*chosen, &understood, &report)
                                                               : image.ImportCsv(*chosen, &understood, &report);
    // Handled before the understood check because its message takes its reason from the result
    // code, while the one below takes it from the report.
    if (read == TAV_E_EXCHANGE_TOOLARGE) {
        ShowError(QStringLiteral("\"%1\" cannot be imported: %2. The image was not changed.")
                      .arg(Shown(*chosen), Reason(read)));
        return read;
    }
    if (!understood) {
        // The space and parentheses belong to the reason, so an empty one leaves no gap before the
        // full stop.
        const QString reason = report.unreadable.empty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromStdString(report.unreadable));
        // All values go into one arg call, which replaces the markers in a single pass. With
        // chained calls, a file named "a%2.xml" would have part of its name replaced by the format
        // name.
        ShowError(QStringLiteral("\"%1\" cannot be read as %2 exchange file%3. The image was not changed.")
                      .arg(Shown(*chosen), format.formatName, reason));
        return E_INVALIDARG;
    }
    const TavResult result = CommitToFile(image);
    // CommitToFile has already shown any failure, so only success is left to announce; Clear
    // follows the same pattern.
    if (Succeeded(result))
        m_ui.ShowMessage(ShellUi::BoxIcon::Information, ShellCaption(), ImportCompletedText);
    return result;
}

TavResult CTagroveShlExt::Clear(CTavImage& image)
{
    image.ClearMetadata();
    image.SetMetadata({});
    const TavResult result = CommitToFile(image);
    if (Succeeded(result))
        m_ui.ShowMessage(ShellUi::BoxIcon::Information, ShellCaption(), ClearCompletedText);
    return result;
}

// The new content is written beside the image, read back and checked, and only then renamed over it.
TavResult CTagroveShlExt::CommitToFile(CTavImage& image)
{
    std::string reason;
    // On failure the message uses the text the save put into reason, not the general text of the
    // result code.
    const TavResult result = SaveImageInPlace(image, m_recycleReplacedFile, &reason);
    if (Failed(result))
        ShowError(QStringLiteral("The image \"%1\" could not be written: %2.")
                      .arg(Shown(image.GetPath()), QString::fromStdString(reason)));
    return result;
}

void CTagroveShlExt::ShowError(const QString& text) { m_ui.ShowMessage(ShellUi::BoxIcon::Error, ShellCaption(), text); }
