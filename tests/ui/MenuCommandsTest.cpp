// The context menu's object and "tagrove-desktop invoke", driven through a recording ShellUi.
#include "ShellTestSupport.h"

#include "image/TavImage.h"
#include "image/ImageTypes.h"
#include "desktop/InvokeCommand.h"
#include "desktop/QtShellUi.h"
#include "desktop/ShellResults.h"
#include "desktop/MenuCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace TAVLib;

namespace {

// CMenuCommands and RunInvoke take paths as byte strings, so a QString path goes through the
// platform's file name encoding first. Error boxes, in contrast, are compared as QString.
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QByteArray Content(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file. A check that
    // some text is absent therefore also passes for a missing file and needs a second check that
    // the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text)
{
    // The file is opened without the Text flag, so the bytes go to disk as given. The QFile
    // destructor flushes and closes it, so the content is complete once this function returns.
    // Parent folders are not created.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Number of EXIF, IPTC and XMP entries the file holds now.
int32_t MetadataEntries(const QString& path)
{
    // Declared before the image and so destroyed after it.
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    const CTavImagePtr image = OpenImage(Bytes(path));
    // -1 keeps an unreadable image apart from a readable one without metadata, which gives 0.
    // Tests that expect 0 after a clear therefore also prove that the image still loads.
    if (!image || Failed(image->Load()))
        return -1;
    const CTavMetadata& metadata = *image->GetMetadata();
    return metadata.GetEntryCount(2) + metadata.GetEntryCount(3) + metadata.GetEntryCount(4);
}

} // namespace

// Most tests put a CMenuCommands on a RecordingShellUi, hand it a selection with Initialize, run a
// command by offset and then compare the result code, the recorded boxes and the files on disk.
// The offsets are 0 for XML export, 1 for CSV export, 2 for XML import, 3 for CSV import and 4 for
// clear. The tests named qt... drive the real dialogs of QtShellUi instead.
class MenuCommandsTest : public QObject {
    Q_OBJECT

private:
    // One home serves the whole run, so whatever a test leaves here is seen by the tests after it.
    QTemporaryDir m_home;
    // Replaced by init() before each test and each data row. Assigning the new folder destroys the
    // old QTemporaryDir, which deletes its files.
    std::unique_ptr<QTemporaryDir> m_folder;

    // A copy of the example photo in a fresh folder.
    QString Photo(const QString& name = QStringLiteral("a.jpg"))
    {
        // QFile::copy does not overwrite, so each name can be used once per test. Copies under
        // different names have identical bytes, which several tests rely on.
        const QString path = m_folder->filePath(name);
        QFile::copy(QStringLiteral(TAGROVE_EXAMPLE_PHOTO), path);
        // QFile::copy carries over the permissions of its source. Setting them here makes the copy
        // writable for its owner even if the example photo is read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return path;
    }

    // QDir sorts by name by default, so the expected lists in the tests must be in name order.
    // Subfolders are listed too.
    QStringList FolderEntries() const { return QDir(m_folder->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot); }

    static void ExpectOnlyMessage(const RecordingShellUi& ui, ShellUi::BoxIcon icon, const QString& text)
    {
        // The count comes first because a failing QCOMPARE returns from this helper, so
        // messages[0] is not read from an empty list.
        QCOMPARE(ui.messages.size(), size_t(1));
        QCOMPARE(ui.messages[0].caption, QStringLiteral("Tagrove Free"));
        QCOMPARE(ui.messages[0].text, text);
        QVERIFY(ui.messages[0].icon == icon);
    }

private slots:
    void initTestCase()
    {
        // The settings file and the trash stay out of the real home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // HOME alone would not be enough: XDG variables already set in the environment take
        // precedence over it. The trash test builds its paths from these same two folders, config
        // and data.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    }

    void init() { m_folder = std::make_unique<QTemporaryDir>(); }

    void acceptsTheSupportedExtensionsInAnyCase_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        // The rows come from the program's own table, so a newly supported type is tested in lower
        // and upper case without a change here.
        for (const SupportedImageType& type : SupportedImageTypes()) {
            const QString extension = QString::fromLatin1(type.extension);
            QTest::addRow("%s", qPrintable(extension)) << QStringLiteral("/p/img") + extension << true;
            QTest::addRow("%s upper", qPrintable(extension)) << QStringLiteral("/p/IMG") + extension.toUpper() << true;
        }
        // These paths do not exist. They are plain names for Initialize to judge, and the
        // backslashes check that a Windows-style path is judged by its ending as well.
        QTest::newRow("IMG.JPG") << QStringLiteral("C:\\p\\IMG.JPG") << true;
        QTest::newRow("img.tiff") << QStringLiteral("C:\\p\\img.tiff") << true;
        QTest::newRow("mixed case") << QStringLiteral("/p/photo.JpEg") << true;
        // The ending decides, not a known extension somewhere inside the name: .jpg followed by
        // .bak is refused.
        QTest::newRow("img.jpg.bak") << QStringLiteral("C:\\p\\img.jpg.bak") << false;
        QTest::newRow("img.tif~") << QStringLiteral("C:\\p\\img.tif~") << false;
        QTest::newRow("notes.txt") << QStringLiteral("/p/notes.txt") << false;
        // Three characters against the five of ".jpeg": comparing the end of the name must cope
        // with a name shorter than the extension.
        QTest::newRow("extension alone, shorter than .jpeg") << QStringLiteral("jpg") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void acceptsTheSupportedExtensionsInAnyCase()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        const std::vector<std::string> selection{Bytes(path)};
        // Only the name counts at this point. A missing or damaged file with a good extension
        // still gives S_OK and fails later, in InvokeCommand.
        QCOMPARE(extension.Initialize(selection), accepted ? S_OK : E_INVALIDARG);
    }

    void theFirstSelectedFileDecidesWhetherTheEntriesShow()
    {
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        // The same two names in both orders: with notes.txt first the selection is refused
        // although it holds a photo, with a.jpg first it is accepted although it holds a text
        // file.
        QCOMPARE(extension.Initialize(std::vector<std::string>{"/p/notes.txt", "/p/a.jpg"}), E_INVALIDARG);
        QCOMPARE(extension.Initialize(std::vector<std::string>{"/p/a.jpg", "/p/notes.txt"}), S_OK);
        QCOMPARE(extension.SelectedPath(), std::string("/p/a.jpg"));
        QCOMPARE(extension.Initialize(std::vector<std::string>{}), E_INVALIDARG);
    }

    void contextMenuEntriesGoInAtTheGivenPosition()
    {
        RecordingShellUi ui;
        const CMenuCommands extension(ui);
        ShellMenu menu{{ShellMenuItem::Kind::Command, "Open", 1, {}}, {ShellMenuItem::Kind::Command, "Cut", 2, {}}};
        // Insert at index 1, between the two existing entries, with 100 as the first command id.
        // Each command's id is then 100 plus its InvokeCommand offset.
        QCOMPARE(extension.QueryContextMenu(menu, 1, 100, 0), 12);

        // Two entries were there and six are added at the top level. The XML and CSV items sit
        // inside the popups and do not count here.
        QCOMPARE(menu.size(), size_t(8));
        QCOMPARE(menu.front().text, std::string("Open"));
        QCOMPARE(menu.back().text, std::string("Cut"));
        using Kind = ShellMenuItem::Kind;
        const std::vector<Kind> kinds{Kind::Separator, Kind::Popup, Kind::Popup, Kind::Separator, Kind::Command, Kind::Separator};
        for (size_t i = 0; i < kinds.size(); ++i)
            QVERIFY(menu[1 + i].kind == kinds[i]);
        QCOMPARE(menu[2].text, std::string("Export Exif/Iptc Info"));
        QCOMPARE(menu[3].text, std::string("Import Exif/Iptc Info"));
        QCOMPARE(menu[5].text, std::string("Clear Exif/Iptc/Xmp Info"));
        // 100 + 4, where 4 is the offset that clears in InvokeCommand.
        QCOMPARE(menu[5].id, 104u);
        // The export popup at index 2 uses ids 100 and 101, the import popup at index 3 uses 102
        // and 103. The separator between XML and CSV takes no id, so CSV is xmlId + 1.
        for (const auto& [popup, xmlId] : {std::pair{2, 100u}, std::pair{3, 102u}}) {
            const ShellMenu& items = menu[popup].children;
            QCOMPARE(items.size(), size_t(3));
            QCOMPARE(items[0].text, std::string("XML"));
            QCOMPARE(items[0].id, xmlId);
            QVERIFY(items[1].kind == Kind::Separator);
            QCOMPARE(items[2].text, std::string("CSV"));
            QCOMPARE(items[2].id, xmlId + 1);
        }
    }

    void defaultOnlyMenuGetsNothing()
    {
        RecordingShellUi ui;
        const CMenuCommands extension(ui);
        ShellMenu menu;
        // With CMF_DEFAULTONLY the caller wants just the default action, and none of these entries
        // is one. The menu stays empty and the result is 0.
        QCOMPARE(extension.QueryContextMenu(menu, 0, 1, CMF_DEFAULTONLY), 0);
        QVERIFY(menu.empty());
        QCOMPARE(extension.GetCommandString(), E_NOTIMPL);
    }

    void verbStringsAndUnknownOffsetsAreRefusedWithoutABox()
    {
        const QString photo = Photo();
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        // A verb given as text picks the string overload, which refuses it even though a valid
        // photo is selected.
        QCOMPARE(extension.InvokeCommand(std::string("export")), E_INVALIDARG);
        // Clear, at 4, is the last command, so 5 is the first offset past the end.
        QCOMPARE(extension.InvokeCommand(5u), E_INVALIDARG);
        QVERIFY(ui.messages.empty());
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("a.jpg")});
    }

    void exportingTwiceLeavesOneFileWithTheSecondExport()
    {
        const QString photo = Photo();
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QCOMPARE(extension.InvokeCommand(0u), S_OK);
        QVERIFY(Content(photo + QStringLiteral(".xml")).contains("/Exif/"));
        // Clearing between the two exports makes them differ. Without it both files would be equal
        // and the test could not tell whether the second one replaced the first.
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        QCOMPARE(extension.InvokeCommand(0u), S_OK);

        // A missing file would pass this line as well; the folder listing below proves that
        // a.jpg.xml exists and that no second export or leftover lies beside it.
        QVERIFY(!Content(photo + QStringLiteral(".xml")).contains("/Exif/"));
        QCOMPARE(FolderEntries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a.jpg.xml")}));
        // One box each for export, clear and export, so index 2 is the box of the second export.
        QCOMPARE(ui.messages.size(), size_t(3));
        QCOMPARE(ui.messages[2].text, QStringLiteral("Exported the metadata of a.jpg to a.jpg.xml."));
    }

    void csvExportGoesBesideTheImage()
    {
        const QString photo = Photo();
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QCOMPARE(extension.InvokeCommand(1u), S_OK);
        ExpectOnlyMessage(ui, ShellUi::BoxIcon::Information, QStringLiteral("Exported the metadata of a.jpg to a.jpg.txt."));
        QVERIFY(Content(photo + QStringLiteral(".txt")).startsWith("ExifExport ver = 2.0;"));
    }

    void failedExportShowsAnErrorNamingTheFile()
    {
        const QString photo = Photo();
        // A folder in the way of the export file: the rename over it fails, as a full disk would.
        QVERIFY(QDir().mkdir(photo + QStringLiteral(".xml")));
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QVERIFY(Failed(extension.InvokeCommand(0u)));
        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        // The error gives the full path of the export file, whereas the success texts use bare
        // file names.
        QVERIFY2(ui.messages[0].text.contains(photo + QStringLiteral(".xml")), qPrintable(ui.messages[0].text));
    }

    void unreadableImageShowsAnErrorForEveryCommand_data()
    {
        QTest::addColumn<uint32_t>("offset");
        QTest::addColumn<bool>("missing");
        // Five commands, each with a missing file and with a file of the wrong content, give ten
        // rows.
        for (uint32_t offset = 0; offset <= 4; ++offset) {
            QTest::addRow("offset %u, missing file", offset) << offset << true;
            QTest::addRow("offset %u, not an image", offset) << offset << false;
        }
    }

    void unreadableImageShowsAnErrorForEveryCommand()
    {
        QFETCH(uint32_t, offset);
        QFETCH(bool, missing);
        const QString path = m_folder->filePath(QStringLiteral("fake.jpg"));
        if (!missing)
            WriteText(path, "not a photo\n");
        RecordingShellUi ui;
        // The dialog has an answer ready, so an import that asked for a file would get one. That
        // openDialogs stays 0 shows that the image is read before the user is asked to choose
        // anything.
        ui.openAnswer = Bytes(path);
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(path)}), S_OK);

        QVERIFY(Failed(extension.InvokeCommand(offset)));
        QCOMPARE(ui.openDialogs, 0);
        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        QVERIFY(ui.messages[0].text.contains(path));
        // No command may create a file here: with the image missing the folder stays empty,
        // otherwise it holds just fake.jpg.
        QCOMPARE(FolderEntries(), missing ? QStringList() : QStringList{QStringLiteral("fake.jpg")});
    }

    void importAppliesTheChosenFileAndWritesTheImage_data()
    {
        QTest::addColumn<uint32_t>("exportOffset");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("suffix");
        // Only the export offset is listed, as the matching import lies two higher: 0 and 2 for
        // XML, 1 and 3 for CSV.
        QTest::newRow("XML") << 0u << QStringLiteral("XML Files (*.xml)") << QStringLiteral("*.xml") << QStringLiteral("xml");
        QTest::newRow("CSV") << 1u << QStringLiteral("Text Files (*.txt)") << QStringLiteral("*.txt") << QStringLiteral("txt");
    }

    void importAppliesTheChosenFileAndWritesTheImage()
    {
        QFETCH(uint32_t, exportOffset);
        QFETCH(QString, label);
        QFETCH(QString, pattern);
        QFETCH(QString, suffix);
        const QString source = Photo(QStringLiteral("source.jpg"));
        const QString target = Photo(QStringLiteral("target.jpg"));
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(source)}), S_OK);
        QCOMPARE(extension.InvokeCommand(exportOffset), S_OK);
        QCOMPARE(extension.Initialize(std::vector{Bytes(target)}), S_OK);
        // Both photos are copies of the same picture. Without this clear the target would hold
        // entries already, and finding some after the import would prove nothing.
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        QCOMPARE(MetadataEntries(target), 0);
        const int32_t sourceEntries = MetadataEntries(source);

        // Drops the boxes of the export and the clear, since ExpectOnlyMessage wants exactly one.
        ui.messages.clear();
        ui.openAnswer = Bytes(source + u'.' + suffix);
        const TavResult imported = extension.InvokeCommand(exportOffset + 2);
        // The text of the box explains a failure. The empty check keeps messages[0] from being
        // read when no box was shown.
        QVERIFY2(imported == S_OK, ui.messages.empty() ? "no box" : qPrintable(ui.messages[0].text));

        ExpectOnlyMessage(ui, ShellUi::BoxIcon::Information,
                          QStringLiteral("Imported source.jpg.%1 into target.jpg.").arg(suffix));
        QCOMPARE(ui.lastFilters.size(), size_t(2));
        QCOMPARE(ui.lastFilters[0].label, label);
        QCOMPARE(ui.lastFilters[0].pattern, pattern);
        QCOMPARE(ui.lastFilters[1].label, QStringLiteral("All Files (*.*)"));
        // The label says *.* but the pattern is a bare *, because Qt matches *.* literally and
        // would hide names without a dot.
        QCOMPARE(ui.lastFilters[1].pattern, QStringLiteral("*"));
        QCOMPARE(ui.lastDefaultSuffix, suffix);
        QVERIFY(MetadataEntries(target) > 0);
        // An import may carry over fewer entries than the source holds, but must not add more.
        QVERIFY(MetadataEntries(target) <= sourceEntries);
    }

    void cancelledImportLeavesTheImageAndShowsNothing()
    {
        const QString photo = Photo();
        const QByteArray before = Content(photo);
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        // No openAnswer is set, which stands for a cancelled dialog. Cancelling counts as success,
        // so the result is S_OK and no box appears.
        QCOMPARE(extension.InvokeCommand(2u), S_OK);
        QCOMPARE(extension.InvokeCommand(3u), S_OK);
        QCOMPARE(ui.openDialogs, 2);
        QVERIFY(ui.messages.empty());
        QCOMPARE(Content(photo), before);
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("a.jpg")});
    }

    void importOfAFileThatIsNotAnExchangeFileChangesNothing()
    {
        const QString photo = Photo();
        const QString junk = m_folder->filePath(QStringLiteral("junk.xml"));
        // The name ends in .xml, so it is the content that gets the file refused.
        WriteText(junk, "\x01\x02 no exchange file");
        const QByteArray before = Content(photo);
        RecordingShellUi ui;
        ui.openAnswer = Bytes(junk);
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QVERIFY(Failed(extension.InvokeCommand(2u)));
        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        QVERIFY(ui.messages[0].text.contains(junk));
        // Comparing all bytes shows that the image was not even rewritten with equal metadata.
        QCOMPARE(Content(photo), before);
    }

    void clearLeavesNoMetadataAndNoTemporaryFile()
    {
        const QString photo = Photo();
        // Makes sure the photo starts with metadata, so that the 0 after the clear means
        // something.
        QVERIFY(MetadataEntries(photo) > 0);
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        // The settings folder holds no settings file here, so the question warns that the clear is
        // final. The trash test below gets a different ending.
        QCOMPARE(ui.questions, QStringList{QStringLiteral(
                                   "Remove all EXIF, IPTC and XMP metadata from 1 photo(s)? This cannot be undone.")});
        ExpectOnlyMessage(ui, ShellUi::BoxIcon::Information,
                          QStringLiteral("Removed all EXIF, IPTC and XMP metadata from a.jpg."));
        QCOMPARE(MetadataEntries(photo), 0);
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("a.jpg")});
    }

    void clearAsksFirstAndCancelChangesNothing()
    {
        const QString first = Photo(QStringLiteral("a.jpg"));
        const QString second = Photo(QStringLiteral("b.jpg"));
        // One copy of the bytes serves for both files, as a.jpg and b.jpg start out identical.
        const QByteArray before = Content(first);
        RecordingShellUi ui;
        ui.confirmAnswer = false;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(first), Bytes(second)}), S_OK);
        // Answering no is not an error: the result is S_OK, as for a cancelled import. The
        // question is asked once, with the number of selected files in it.
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        QCOMPARE(ui.questions, QStringList{QStringLiteral(
                                   "Remove all EXIF, IPTC and XMP metadata from 2 photo(s)? This cannot be undone.")});
        QVERIFY(ui.messages.empty());
        QCOMPARE(Content(first), before);
        QCOMPARE(Content(second), before);
    }

    void everySelectedImageIsDoneAndOneBoxNamesWhatFailedAndWhy()
    {
        const QString first = Photo(QStringLiteral("a.jpg"));
        const QString broken = m_folder->filePath(QStringLiteral("broken.jpg"));
        WriteText(broken, "not a photo\n");
        const QString notes = m_folder->filePath(QStringLiteral("notes.txt"));
        WriteText(notes, "notes\n");
        // A good photo after the two bad files shows that a failure does not end the run.
        const QString last = Photo(QStringLiteral("c.jpg"));
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(first), Bytes(broken), Bytes(notes), Bytes(last)}), S_OK);
        // One failed file is enough to make the whole command fail, though the others are still
        // done.
        QVERIFY(Failed(extension.InvokeCommand(0u)));

        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        const QStringList lines = ui.messages[0].text.split(u'\n');
        // One summary line, two for the files done and two for the failures. The successes come
        // first, so c.jpg, fourth in the selection, is named before broken.jpg, the second.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("4 file(s): 2 done, 2 failed."));
        QCOMPARE(lines[1], QStringLiteral("Exported the metadata of a.jpg to a.jpg.xml."));
        QCOMPARE(lines[2], QStringLiteral("Exported the metadata of c.jpg to c.jpg.xml."));
        // Only the start is compared, because the reason for the failure follows the colon.
        QVERIFY2(lines[3].startsWith(QStringLiteral("The image \"%1\" could not be read: ").arg(broken)), qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("\"%1\" is not an image type that Tagrove reads. It was not changed.").arg(notes));
        QCOMPARE(FolderEntries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("a.jpg.xml"), QStringLiteral("broken.jpg"),
                                               QStringLiteral("c.jpg"), QStringLiteral("c.jpg.xml"), QStringLiteral("notes.txt")}));
    }

    void importIntoSeveralPhotosAsksForTheFileOnceAndAppliesItToEach()
    {
        const QString source = Photo(QStringLiteral("source.jpg"));
        const QString first = Photo(QStringLiteral("a.jpg"));
        const QString second = Photo(QStringLiteral("b.jpg"));
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector{Bytes(source)}), S_OK);
        QCOMPARE(extension.InvokeCommand(0u), S_OK);
        QCOMPARE(extension.Initialize(std::vector{Bytes(first), Bytes(second)}), S_OK);
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        QCOMPARE(MetadataEntries(first) + MetadataEntries(second), 0);

        ui.messages.clear();
        ui.openAnswer = Bytes(source + QStringLiteral(".xml"));
        QCOMPARE(extension.InvokeCommand(2u), S_OK);
        // One dialog for two photos. The counter was not reset, so this also shows that the export
        // and the clear before opened none.
        QCOMPARE(ui.openDialogs, 1);
        ExpectOnlyMessage(ui, ShellUi::BoxIcon::Information,
                          QStringLiteral("2 file(s): 2 done, 0 failed.\nImported source.jpg.xml into a.jpg.\n"
                                         "Imported source.jpg.xml into b.jpg."));
        QVERIFY(MetadataEntries(first) > 0);
        // Equal targets given the same file must end up with the same number of entries.
        QCOMPARE(MetadataEntries(second), MetadataEntries(first));
    }

    void qtOpenDialogShowsTheLabelsAndAllFilesMatchesNamesWithoutADot()
    {
        const QString photo = Photo();
        const std::array<OpenFileFilter, 2> filters{{{QStringLiteral("XML Files (*.xml)"), QStringLiteral("*.xml")},
                                                     {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}}};
        QStringList shown;
        QStringList allFilesPatterns;
        // ChooseFileToOpen blocks until its dialog closes, so the steps are queued first and run
        // inside the dialog's own event loop. The locals captured by reference are filled by the
        // time the call returns.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The combo box and the file system model are inner parts of Qt's own dialog, found by
            // object name and by type. A native system dialog has no such children.
            const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            dialog->selectNameFilter(dialog->nameFilters().at(1));
            // Read after the second filter is selected, so these are the patterns that really
            // filter the list, not the label the user sees.
            allFilesPatterns = dialog->findChild<QFileSystemModel*>()->nameFilters();
            dialog->selectFile(photo);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QtShellUi ui;
        const std::optional<std::string> chosen = ui.ChooseFileToOpen(filters, QStringLiteral("xml"), Bytes(m_folder->path()));
        QCOMPARE(shown, (QStringList{QStringLiteral("XML Files (*.xml)"), QStringLiteral("All Files (*.*)")}));
        QCOMPARE(allFilesPatterns, QStringList{QStringLiteral("*")});
        QCOMPARE(chosen, std::optional<std::string>(Bytes(photo)));
    }

    void replacedImageGoesToTheTrashWhenTheSettingsSaySo()
    {
        const QString photo = Photo();
        const QByteArray original = Content(photo);
        const QString settings = m_home.filePath(QStringLiteral("config/tagrove/tagrove.conf"));
        QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
        WriteText(settings, "[General]\nRecycleReplacedFile=true\n");
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        // The settings are removed after the object is built and before any command runs, so the
        // test passes only if they were read by then. Removing them this early also keeps them
        // away from later tests, which share the home, should a check below fail.
        QVERIFY(QFile::remove(settings));
        QCOMPARE(extension.Initialize(std::vector{Bytes(photo)}), S_OK);
        QCOMPARE(extension.InvokeCommand(4u), S_OK);
        QCOMPARE(ui.questions, QStringList{QStringLiteral(
                                   "Remove all EXIF, IPTC and XMP metadata from 1 photo(s)? The originals go to the trash.")});
        // The trash lies under XDG_DATA_HOME, which initTestCase points at data. The file found
        // there must be the untouched original, while the one in the folder has changed.
        QCOMPARE(Content(m_home.filePath(QStringLiteral("data/Trash/files/a.jpg"))), original);
        QVERIFY(Content(photo) != original);
        // The home outlives this test, so the trash is emptied for those that follow.
        QDir(m_home.filePath(QStringLiteral("data/Trash"))).removeRecursively();
    }

    void qtMessageBoxShowsCaptionTextAndIcon_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("information") << false;
        QTest::newRow("error") << true;
    }

    void qtMessageBoxShowsCaptionTextAndIcon()
    {
        QFETCH(bool, error);
        QString title;
        QString text;
        // The starting values of icon and format differ from every expected one, so the test fails
        // if the callback does not run.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            format = box->textFormat();
            // Closes the box, which lets the blocked ShowMessage call return.
            box->button(QMessageBox::Ok)->click();
        });
        QtShellUi ui;
        ui.ShowMessage(error ? ShellUi::BoxIcon::Error : ShellUi::BoxIcon::Information, QStringLiteral("Tagrove Free"),
                       QStringLiteral("Import completed."));
        QCOMPARE(title, QStringLiteral("Tagrove Free"));
        QCOMPARE(text, QStringLiteral("Import completed."));
        QCOMPARE(icon, error ? QMessageBox::Critical : QMessageBox::Information);
        // Plain text makes the box show file names as they are, even if they contain characters
        // that Qt would otherwise take for markup.
        QCOMPARE(format, Qt::PlainText);
    }

    void addPagesOpensThePropertiesWindowOfTheSelectedFile()
    {
        RecordingShellUi ui;
        CMenuCommands extension(ui);
        QCOMPARE(extension.Initialize(std::vector<std::string>{"/p/b.png", "/p/a.jpg"}), S_OK);
        QCOMPARE(extension.AddPages(), S_OK);
        // Two files are selected but one window opens, for the first. Neither path exists, so the
        // file is not read on the way.
        QCOMPARE(ui.propertiesOpened, std::vector<std::string>{"/p/b.png"});
        QVERIFY(ui.messages.empty());

        // From here the recorder reports that the window could not be started. AddPages must then
        // fail and name the file in an error box.
        ui.propertiesStart = false;
        QVERIFY(Failed(extension.AddPages()));
        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        QVERIFY(ui.messages[0].text.contains(QStringLiteral("/p/b.png")));
    }

    void invokeRefusesBadCommandLinesWithoutTouchingFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("no file") << QStringList{QStringLiteral("clear")};
        QTest::newRow("no file after --") << QStringList{QStringLiteral("clear"), QStringLiteral("--")};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("erase"), QStringLiteral("a.jpg")};
        QTest::newRow("offset out of range") << QStringList{QStringLiteral("5"), QStringLiteral("a.jpg")};
        // Without a preceding "--", an argument with a leading dash is taken as an option, and an
        // unknown option refuses the whole line.
        QTest::newRow("option before --") << QStringList{QStringLiteral("clear"), QStringLiteral("-x"), QStringLiteral("a.jpg")};
    }

    void invokeRefusesBadCommandLinesWithoutTouchingFiles()
    {
        QFETCH(QStringList, args);
        // The a.jpg named in some rows really exists in the working folder, so those rows are
        // refused for their arguments and not for a missing file.
        Photo();
        QDir::setCurrent(m_folder->path());
        std::vector<std::string> arguments;
        for (const QString& arg : args)
            arguments.push_back(Bytes(arg));
        RecordingShellUi ui;
        // Exit code 2 stands for a command line that makes no sense and comes without a box. A
        // failed command gives 1, a completed one 0.
        QCOMPARE(RunInvoke(arguments, ui), 2);
        QVERIFY(ui.messages.empty());
        QCOMPARE(FolderEntries(), QStringList{QStringLiteral("a.jpg")});
    }

    void invokeRefusesAFirstFileThatIsNotAnImage()
    {
        const QString photo = Photo();
        const QString notes = m_folder->filePath(QStringLiteral("notes.txt"));
        WriteText(notes, "notes\n");
        RecordingShellUi ui;
        // The photo in second place does not help: the first file decides, as in Initialize, and
        // nothing is exported. Unlike a bare Initialize, which just returns a code, this path
        // shows an error box.
        QCOMPARE(RunInvoke(std::vector<std::string>{"export-xml", "--", Bytes(notes), Bytes(photo)}, ui), 1);
        QCOMPARE(ui.messages.size(), size_t(1));
        QVERIFY(ui.messages[0].icon == ShellUi::BoxIcon::Error);
        QVERIFY(ui.messages[0].text.contains(notes));
        QCOMPARE(FolderEntries(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("notes.txt")}));
    }

    void invokeTakesRelativeNamesFromTheWorkingFolderAndActsOnEveryFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("by name") << QStringLiteral("export-csv") << QStringLiteral(".txt");
        // A number works in place of a command name: 0 is the offset of the XML export.
        QTest::newRow("by offset") << QStringLiteral("0") << QStringLiteral(".xml");
    }

    void invokeTakesRelativeNamesFromTheWorkingFolderAndActsOnEveryFile()
    {
        QFETCH(QString, command);
        QFETCH(QString, suffix);
        // The leading dash makes this name look like an option. It is accepted as a file because
        // it comes after "--".
        Photo(QStringLiteral("-first.jpg"));
        Photo(QStringLiteral("second.jpg"));
        QDir::setCurrent(m_folder->path());
        RecordingShellUi ui;
        QCOMPARE(RunInvoke(std::vector<std::string>{Bytes(command), "--", "-first.jpg", "second.jpg"}, ui), 0);
        // arg() replaces both %1 places with the suffix, so a single call covers the two lines.
        ExpectOnlyMessage(ui, ShellUi::BoxIcon::Information,
                          QStringLiteral("2 file(s): 2 done, 0 failed.\nExported the metadata of -first.jpg to -first.jpg%1.\n"
                                         "Exported the metadata of second.jpg to second.jpg%1.")
                              .arg(suffix));
        QCOMPARE(FolderEntries(), (QStringList{QStringLiteral("-first.jpg"), QStringLiteral("-first.jpg") + suffix,
                                               QStringLiteral("second.jpg"), QStringLiteral("second.jpg") + suffix}));
    }

    void qtConfirmationDefaultsToCancel()
    {
        QString text;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            text = box->text();
            // With Cancel as the default button, pressing Return out of habit removes nothing. The
            // key press below proves it, as Confirm must then return false.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QtShellUi ui;
        QVERIFY(!ui.Confirm(QStringLiteral("Tagrove Free"), QStringLiteral("Remove?")));
        QCOMPARE(text, QStringLiteral("Remove?"));
    }
};

// Creates the QApplication that the dialog tests need and runs the private slots in the order they
// are declared, with rows from the matching _data slots.
QTEST_MAIN(MenuCommandsTest)
#include "MenuCommandsTest.moc"
