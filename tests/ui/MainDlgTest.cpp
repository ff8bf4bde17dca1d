// The "Tagrove Free" page and its sheet on real widgets: tabs, rows, toggling, the edit round trip,
// the settings and help.
#include "ModalScriptSupport.h"

#include "image/JxlMetadata.h"
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"
#include "ui/viewer/FamilyRows.h"
#include "ui/viewer/MainDlg.h"
#include "ui/viewer/PropertiesSheet.h"
#include "ui/viewer/PropertyModel.h"
#include "ui/viewer/PropertyTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

using namespace TAVLib;

namespace {

// Tests that only look open these files directly; a test whose save may succeed works on a copy
// from CopyOf or on a file it made.
const QString Samples = QStringLiteral(TAGROVE_TEST_DATA "/samples/");

QStringList TabTexts(const QTabBar& tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs.count(); ++i)
        texts << tabs.tabText(i);
    return texts;
}

// Reads the top level alone. On a family's tab these rows are the groups; on the Summary they
// would be the items themselves.
QStringList CategoryTitles(const QAbstractItemModel& model)
{
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row)
        titles << model.index(row, 0).data().toString();
    return titles;
}

// A file that cannot be read gives the same empty array as an empty file, so compare against
// content known to be there.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saving puts a new file in place of the old one, which changes the inode even when the bytes stay
// the same. Tests compare it to tell a replaced file from an untouched one. Zero means that the
// file could not be examined.
ino_t InodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Accepts the editor, first letting edit change the working copy as the editor's pages would.
ModalScript::Handler AcceptEditor(std::function<void()> edit = {})
{
    // The handler runs while the dialog is open, so edit changes the working copy before accept()
    // takes it. It is kept by value, as the handler outlives this call, and may be empty. A failed
    // QVERIFY leaves only the handler, not the test that called.
    return [edit](QWidget& modal) {
        QVERIFY(qobject_cast<QDialog*>(&modal));
        if (edit)
            edit();
        static_cast<QDialog&>(modal).accept();
    };
}

// The editor that opens again after a failed save, closed without retrying.
ModalScript::Handler RejectEditor()
{
    // A message box is a QDialog too, so it is ruled out by name; otherwise a second warning could
    // pass for the reopened editor.
    return [](QWidget& modal) {
        QVERIFY(qobject_cast<QDialog*>(&modal) && !qobject_cast<QMessageBox*>(&modal));
        static_cast<QDialog&>(modal).reject();
    };
}

// Presses "Edit Exif/Iptc" and answers the dialogs that follow.
bool EditThrough(CMainDlg& page, QList<ModalScript::Handler> handlers)
{
    // The script has to exist before the click, because the click opens a modal dialog and does
    // not return until the dialogs are closed. The handlers answer in list order, one for each
    // dialog expected.
    ModalScript script(std::move(handlers));
    page.findChild<QPushButton*>(QStringLiteral("editMetadata"))->click();
    return script.Done();
}

ViewerSettings Recycling()
{
    ViewerSettings settings;
    settings.recycleReplacedFile = true;
    return settings;
}

ViewerSettings Thumbnails(bool create)
{
    ViewerSettings settings;
    settings.createMissingThumbnail = create;
    return settings;
}

ViewerSettings InstallFolder(const QString& folder)
{
    ViewerSettings settings;
    settings.pathToInstallFolder = folder;
    return settings;
}

// Receives the addresses the program would hand to the desktop, so that a test starts no browser.
// setUrlHandler calls the slot by its name, "Open", which is why this must be a QObject and why
// renaming the slot means changing those strings.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

class MainDlgTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void tabsFollowTheFamiliesInContainerOrderAfterTheSummary();
    void theWindowOpensOnTheSummaryFirstThenOnTheFamilyChosenLast_data();
    void theWindowOpensOnTheSummaryFirstThenOnTheFamilyChosenLast();
    void theSummaryNamesTheCameraAndTheExposureWithPlainLabels();
    void familyRowsShowLabelsWithTheRawNameAndPathInTheToolTip();
    void theLocationOpensTheMapOnlyWhenAskedThroughTheDesktop();
    void theListShowsAtLeastEighteenRowsAtItsOwnSize();
    void theXmpTabListsTheXmpGroups();
    void xmpPropertiesOutsideTheTablesShowTheirOwnNames();
    void aFamilyOfOnlyInternalTagsKeepsItsTabAndEmptyCategories();
    void anEntryWithoutValueShowsUndefined();
    void valuesAreShownOnOneLine();
    void aFileThatCannotBeOpenedShowsNoTabsAndNoEditing();
    void aFileThatIsNotAnImageShowsItsFileFamilyAndWhy_data();
    void aFileThatIsNotAnImageShowsItsFileFamilyAndWhy();
    void phoneFormatsShowTheirCameraAndSayWhenTheyCannotBeEdited_data();
    void phoneFormatsShowTheirCameraAndSayWhenTheyCannotBeEdited();
    void theFilterKeepsMatchingNamesAndValuesUnderTheirGroups();
    void controlCAndTheContextMenuCopyTheSelectedRow();
    void theFilterAndCopyCoverTheSummary();
    void theEditButtonHasAMnemonicAndTheTabsComeBeforeTheList();
    void aSaveKeepsTheFamilyByNameTheScrollAndTheClosedGroups();
    void aFailedWriteBackReopensTheEditorWithWhatWasTyped();
    void categoryRowsToggle_data();
    void categoryRowsToggle();

    void confirmingWithoutChangesStillReplacesTheFile();
    void anEditIsWrittenAndTheTabStaysSelected();
    void fewerFamiliesAfterAnEditSelectTheLastTab();
    void cancellingTheEditorWritesNothing();
    void aFailedWriteBackWarnsAndLeavesTheFileAsItWas_data();
    void aFailedWriteBackWarnsAndLeavesTheFileAsItWas();
    void anEditOfAFileAnotherProgramChangedMeanwhileIsRefused();
    void recycleSettingPutsTheReplacedFileInTheTrash();
    void missingThumbnailIsMadeOnlyWhenSet_data();
    void missingThumbnailIsMadeOnlyWhenSet();

    void sheetIsNamedAfterTheFileAndApplyWritesNothing();
    void helpOpensThePageFromTheInstallFolder();
    void f1OpensHelp_data();
    void f1OpensHelp();
    void helpWithoutThePageSaysNotFound_data();
    void helpWithoutThePageSaysNotFound();

private:
    QString CopyOf(const QString& sample);

    // A pointer so that init can replace the folder; the old one is deleted with its files when
    // that happens.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs before each test and also before each data row, so no row sees files left by another. It
// also sets XDG_DATA_HOME again, which undoes the blocked trash of the failed write-back test.
void MainDlgTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The trash of replaced files goes under the test's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("data"))));
}

QString MainDlgTest::CopyOf(const QString& sample)
{
    // Keeps the file name and drops the subfolder: "cameras/Canon_40D.jpg" becomes Canon_40D.jpg
    // in the test's folder. QFile::copy does not overwrite, so asking for the same sample twice
    // within one test stops the program.
    const QString copy = m_folder->filePath(QFileInfo(sample).fileName());
    if (!QFile::copy(Samples + sample, copy))
        qFatal("cannot copy %s", qPrintable(sample));
    // The copy takes over the sample's permissions, and the samples may be read-only; the owner
    // must be able to write.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

void MainDlgTest::tabsFollowTheFamiliesInContainerOrderAfterTheSummary()
{
    // This photo has no IPTC data, so the order is File, Exif, Xmp after the Summary, and Exif
    // lands on index 2. Other tests rely on these positions.
    CMainDlg page(Samples + QStringLiteral("cameras/Nikon_D70.jpg"), {});
    auto& tabs = *page.findChild<QTabBar*>();
    QCOMPARE(TabTexts(tabs), (QStringList{"Summary", "File", "Exif", "Xmp"}));
    QCOMPARE(tabs.currentIndex(), 0);
    // A tab carries its family's number as data, which does not depend on the text shown.
    QCOMPARE(tabs.tabData(2).toInt(), int(TagFamilyExif));
    tabs.setCurrentIndex(1);
    const auto& model = *page.findChild<QTreeView*>()->model();
    QCOMPARE(CategoryTitles(model), QStringList{"Main"});
}

void MainDlgTest::theWindowOpensOnTheSummaryFirstThenOnTheFamilyChosenLast_data()
{
    // The first column is the family stored in the settings, the second the tab that must open.
    // The photo has no IPTC data, so a remembered "Iptc" falls back to the Summary.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("opened");
    QTest::newRow("the first time") << "" << "Summary";
    QTest::newRow("a family the photo has") << "Exif" << "Exif";
    QTest::newRow("a family the photo lacks") << "Iptc" << "Summary";
}

void MainDlgTest::theWindowOpensOnTheSummaryFirstThenOnTheFamilyChosenLast()
{
    QFETCH(QString, remembered);
    QFETCH(QString, opened);
    ViewerSettings settings;
    settings.family = remembered;
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), settings);
    auto& tabs = *page.findChild<QTabBar*>();
    QCOMPARE(page.FamilyKey(tabs.currentIndex()), opened);
    // Created after the page, so the tab chosen on opening is not counted. The move to File must
    // stay silent, and it is needed as well: where the window opened on the Summary,
    // setCurrentIndex(0) would otherwise change nothing and emit nothing.
    QSignalSpy chosen(&page, &CMainDlg::FamilyChosen);
    // Selected by the program, not chosen.
    QVERIFY(page.SelectFamilyTab(QStringLiteral("File")));
    QCOMPARE(chosen.count(), 0);
    // The user's own choice is reported up, to be remembered.
    tabs.setCurrentIndex(0);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen[0][0].toString(), QStringLiteral("Summary"));
}

void MainDlgTest::theSummaryNamesTheCameraAndTheExposureWithPlainLabels()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    const auto& model = *page.findChild<QTreeView*>()->model();
    // The Summary is a flat list: no row may have children, unlike the two levels of a family's
    // tab.
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.rowCount(model.index(row, 0)), 0);
        rows << model.index(row, 0).data().toString() + ": " + model.index(row, 1).data().toString();
    }
    // Guards the indexing below, so that a short list fails with its rows printed instead of
    // reading past the end.
    QVERIFY2(rows.size() >= 3, qPrintable(rows.join(", ")));
    QCOMPARE(rows[0], QStringLiteral("Camera: Canon EOS 40D"));
    QCOMPARE(rows[1], QStringLiteral("Exposure: 1/160 s · f/7.1 · ISO 100 · 135 mm"));
    // The page is not shown in this test, so isVisible() would be false for any button.
    // isVisibleTo asks whether it would appear if the page were.
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("showOnMap"))->isVisibleTo(&page));
}

void MainDlgTest::familyRowsShowLabelsWithTheRawNameAndPathInTheToolTip()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Exif")));
    const auto& model = *page.findChild<QTreeView*>()->model();
    // Searches the labels below the groups as well, starting from the first group, and stops at
    // the first hit; a size of 1 therefore means "found", not "unique".
    const QModelIndexList exposure = model.match(model.index(0, 0), Qt::DisplayRole, QStringLiteral("Exposure Time"), 1,
                                                 Qt::MatchRecursive | Qt::MatchExactly);
    QCOMPARE(exposure.size(), 1);
    // The tool tip holds the raw tag name on its first line and the full path on its second, while
    // the row itself shows the spaced label.
    QCOMPARE(exposure[0].data(Qt::ToolTipRole).toString(), QStringLiteral("ExposureTime\n/Exif/Photo/ExposureTime"));
    QCOMPARE(exposure[0].siblingAtColumn(1).data().toString(), QStringLiteral("1/160 sec"));
}

void MainDlgTest::theLocationOpensTheMapOnlyWhenAskedThroughTheDesktop()
{
    UrlCatcher catcher;
    // Catches https links before the window exists, so even a link opened by merely showing the
    // photo would be recorded.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    CMainDlg page(Samples + QStringLiteral("cameras/gps_DSCN0010.jpg"), {});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* map = page.findChild<QPushButton*>(QStringLiteral("showOnMap"));
    QVERIFY(map->isVisible());
    QCOMPARE(map->accessibleName(), QStringLiteral("Show on map"));
    // Showing the photo must not send its location anywhere; only the click below may.
    QVERIFY(catcher.opened.isEmpty());
    map->click();
    // The position appears twice in the address, for the marker and for the centre of the map,
    // each time in signed decimal degrees with six places.
    QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(QStringLiteral(
                                 "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885127#map=15/43.467448/11.885127"))}));
    // Nothing on a family's tab to show.
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Exif")));
    // The page is on screen here, so isVisible() really tells whether the button was hidden by the
    // change of tab.
    QVERIFY(!map->isVisible());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void MainDlgTest::theListShowsAtLeastEighteenRowsAtItsOwnSize()
{
    // The sheet is not resized, so what is measured is the size it chooses for itself.
    CPropertiesSheet sheet(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    sheet.Page().SelectFamilyTab(QStringLiteral("Exif"));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto& tree = *sheet.findChild<QTreeView*>();
    // The height of a row depends on font and style, so it is measured and not assumed. With rows
    // of 20 px the viewport would need 360 px; the header does not count, as it lies outside the
    // viewport.
    const int rowHeight = tree.visualRect(tree.model()->index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    QVERIFY2(tree.viewport()->height() >= 18 * rowHeight,
             qPrintable(QStringLiteral("%1 px for rows of %2 px").arg(tree.viewport()->height()).arg(rowHeight)));
}

void MainDlgTest::theXmpTabListsTheXmpGroups()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Nikon_D70.jpg"), {});
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Xmp")));
    const auto& model = *page.findChild<QTreeView*>()->model();
    // Without this a tab with no groups would pass the title loop below, which would have nothing
    // to check.
    QVERIFY(model.rowCount() > 0);
    for (const QString& title : CategoryTitles(model))
        QVERIFY2(!title.isEmpty(), "every XMP group has a title");
    QVERIFY(model.rowCount(model.index(0, 0)) > 0);
}

void MainDlgTest::xmpPropertiesOutsideTheTablesShowTheirOwnNames()
{
    CMainDlg page(Samples + QStringLiteral("xmp-iptc/BlueSquare.jpg"), {});
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Xmp")));
    const auto& model = *page.findChild<QTreeView*>()->model();
    // Gathers the names from all groups, two levels deep, since the test does not depend on which
    // group holds a property.
    QStringList names;
    for (int category = 0; category < model.rowCount(); ++category) {
        const QModelIndex parent = model.index(category, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
    }
    QVERIFY2(names.contains("Color Mode") && names.contains("NativeDigest"), qPrintable(names.join(", ")));
    // A check for absence also passes when the text is simply spelled in another way, so this name
    // has to stay in step with the library's placeholder.
    QVERIFY2(!names.contains("XMP_UNKOWN_TAG"), qPrintable(names.join(", ")));
}

void MainDlgTest::aFamilyOfOnlyInternalTagsKeepsItsTabAndEmptyCategories()
{
    // Works on a registry and a container filled by hand, without photo or window, so the entries
    // are exactly the three added below.
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    CTavMetadata container;
    const uint32_t stripOffsets = registry.GetTagId("/Exif/Image/StripOffsets");
    // Takes the group number from StripOffsets, so the unknown tag falls into the same group. That
    // is why a single category is expected further down.
    const uint32_t unknown = MakeTagId(TagFamilyExif, uint32_t(GetGroupNumber(stripOffsets)), 0xfff7);
    container.AddEntry(registry.GetTagId("/File/Main/FileName"), CTavVarPtr{});
    container.AddEntry(stripOffsets, CTavVarPtr{});
    container.AddEntry(unknown, CTavVarPtr{});

    // A family counts as present as soon as it has an entry, even if none of its entries will be
    // shown; this is what keeps the Exif tab.
    QCOMPARE(CollectFamilies(container), (std::vector<int32_t>{TagFamilyFile, TagFamilyExif}));
    const std::vector<PropertyCategory> exif = CollectFamilyRows(container, registry, TagFamilyExif);
    // Neither Exif entry yields a row, yet the group they share remains, with its title and an
    // empty list.
    QCOMPARE(exif.size(), size_t(1));
    QVERIFY(!exif[0].title.empty());
    QVERIFY(exif[0].rows.empty());
}

void MainDlgTest::anEntryWithoutValueShowsUndefined()
{
    CTagsRegistryServer registry;
    BuildTagRegistry(registry);
    CTavMetadata container;
    // The null value stands for a tag that is present but has nothing in it; the row must still
    // appear, with a placeholder for its value.
    container.AddEntry(registry.GetTagId("/Exif/Image/Model"), CTavVarPtr{});
    const std::vector<PropertyCategory> exif = CollectFamilyRows(container, registry, TagFamilyExif);
    QCOMPARE(exif.at(0).rows.size(), size_t(1));
    QCOMPARE(exif[0].rows[0].value, std::string("<undefined>"));
    QCOMPARE(exif[0].rows[0].name, registry.GetTagTitle(registry.GetTagId("/Exif/Image/Model")));
}

void MainDlgTest::valuesAreShownOnOneLine()
{
    // The model is tested alone with one group and one row, so the value cell is found at row 0
    // below the index of group 0.
    CPropertyModel model;
    model.SetCategories({{"Image", {{"Description", "first line\nsecond line"}}}});
    const QModelIndex value = model.index(0, CPropertyModel::ValueColumn, model.index(0, 0));
    QCOMPARE(value.data().toString(), QStringLiteral("first line second line"));
    // The line break is replaced for display only; the tool tip keeps the full text as it was.
    QCOMPARE(value.data(Qt::ToolTipRole).toString(), QStringLiteral("first line\nsecond line"));
    QVERIFY(!(model.flags(value) & Qt::ItemIsEditable));
}

void MainDlgTest::aFileThatCannotBeOpenedShowsNoTabsAndNoEditing()
{
    // Nothing creates this file in the fresh folder, so opening it fails with ENOENT, whose
    // message the label must end with.
    CMainDlg page(m_folder->filePath(QStringLiteral("missing.jpg")), {});
    page.show();
    QCOMPARE(page.findChild<QTabBar*>()->count(), 0);
    QCOMPARE(page.findChild<QTreeView*>()->model()->rowCount(), 0);
    QVERIFY(!page.findChild<QTreeView*>()->isVisible());
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("editMetadata"))->isEnabled());
    auto* problem = page.findChild<QLabel*>(QStringLiteral("problem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), QStringLiteral("The metadata of missing.jpg could not be read: ") +
                                  QString::fromUtf8(GetResultMessage(ResultFromErrno(ENOENT))));
}

void MainDlgTest::aFileThatIsNotAnImageShowsItsFileFamilyAndWhy_data()
{
    // The second column is compared as the start of the reason, so the message may go on after it.
    // The messages come from the library and are not repeated here.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    const QString unrecognised = QString::fromUtf8(GetResultMessage(TAV_E_IMAGE_NOTOPEN));
    QTest::newRow("text") << QByteArray("not a photo\n") << unrecognised;
    // Cannot even be opened as an image, yet it exists.
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("bare JPEG XL codestream") << QByteArray("\xff\x0a\xfa\x1f", 4) << QString::fromUtf8(kBareJxlCodestream);
}

void MainDlgTest::aFileThatIsNotAnImageShowsItsFileFamilyAndWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    // Named .jpg whatever it holds, so the name alone must not make the page treat it as a photo.
    const QString path = m_folder->filePath(QStringLiteral("fake.jpg"));
    QFile fake(path);
    QVERIFY(fake.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fake.write(content);
    fake.close();
    CMainDlg page(path, {});
    page.show();
    // The file exists, so unlike a missing one it keeps its File tab. There is no Summary, for
    // there is nothing from an image to sum up.
    QCOMPARE(TabTexts(*page.findChild<QTabBar*>()), QStringList{QStringLiteral("File")});
    const auto& model = *page.findChild<QTreeView*>()->model();
    // The search starts in the value column and stays there on its way down, so the name has to
    // show as a value of some row.
    QVERIFY(!model.match(model.index(0, CPropertyModel::ValueColumn), Qt::DisplayRole, "fake.jpg", 1,
                         Qt::MatchRecursive | Qt::MatchExactly)
                 .isEmpty());
    QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("editMetadata"))->isEnabled());
    auto* problem = page.findChild<QLabel*>(QStringLiteral("problem"));
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().startsWith(QStringLiteral("The metadata of fake.jpg could not be read: ") + why),
             qPrintable(problem->text()));
}

void MainDlgTest::phoneFormatsShowTheirCameraAndSayWhenTheyCannotBeEdited_data()
{
    // The third column is the reason why editing is refused; a row without one is a file that can
    // be edited.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("why");
    QTest::newRow("HEIC") << "photo.heic" << "Test Camera" << "";
    QTest::newRow("HEIC with a compressed XMP item") << "xmp-deflate.heic" << "Test Camera" << "";
    QTest::newRow("AVIF") << "photo.avif" << "Test Camera" << "";
    QTest::newRow("JPEG XL") << "photo.jxl" << "Test Camera" << "";
    QTest::newRow("JPEG XL of a JPEG") << "jbrd.jxl" << "Test Camera"
                                       << "the file keeps what rebuilding its original JPEG takes, which a change of "
                                          "its metadata would break";
    QTest::newRow("CR3") << "tiny.cr3" << "Canon EOS R6" << "Canon CR3 raw files are read only";
}

void MainDlgTest::phoneFormatsShowTheirCameraAndSayWhenTheyCannotBeEdited()
{
    QFETCH(QString, file);
    QFETCH(QString, model);
    QFETCH(QString, why);
    CMainDlg page(QStringLiteral(TAGROVE_TEST_DATA "/bmff/") + file, {});
    page.show();
    // Reading must work in both cases: the camera has to be listed even where the file cannot be
    // edited.
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Exif")));
    const auto& rows = *page.findChild<QTreeView*>()->model();
    QVERIFY(!rows.match(rows.index(0, CPropertyModel::ValueColumn), Qt::DisplayRole, model, 1,
                         Qt::MatchRecursive | Qt::MatchExactly)
                 .isEmpty());
    auto* problem = page.findChild<QLabel*>(QStringLiteral("problem"));
    // Button and label are opposites here: a reason disables the button and shows the label, no
    // reason does the reverse.
    QCOMPARE(page.findChild<QPushButton*>(QStringLiteral("editMetadata"))->isEnabled(), why.isEmpty());
    QCOMPARE(problem->isVisible(), !why.isEmpty());
    if (!why.isEmpty())
        QCOMPARE(problem->text(), QStringLiteral("The metadata of %1 can be read but not edited: %2").arg(file, why));
}

void MainDlgTest::theFilterKeepsMatchingNamesAndValuesUnderTheirGroups()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Exif")));
    const auto& model = *page.findChild<QTreeView*>()->model();
    // The groups before filtering, used both to check that the filter invents none and to see them
    // all return in order.
    const QStringList before = CategoryTitles(model);
    auto* filter = page.findChild<QLineEdit*>(QStringLiteral("filter"));
    QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
    // A tag name, in another case than shown.
    filter->setText(QStringLiteral("MODEL"));
    int rows = 0;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex category = model.index(group, 0);
        QVERIFY(before.contains(category.data().toString()));
        // A row may stay because its own name matches or because its group's title does. The loop
        // counts the rows too, as the check after it must fail when nothing was left to look at.
        for (int row = 0; row < model.rowCount(category); ++row, ++rows)
            QVERIFY(model.index(row, 0, category).data().toString().contains("model", Qt::CaseInsensitive) ||
                    category.data().toString().contains("model", Qt::CaseInsensitive));
    }
    QVERIFY(rows > 0);
    // A value: the camera's maker.
    filter->setText(QStringLiteral("canon"));
    QVERIFY(!model.match(model.index(0, CPropertyModel::ValueColumn), Qt::DisplayRole, "Canon", 1,
                         Qt::MatchRecursive | Qt::MatchExactly)
                 .isEmpty());
    // Groups left without rows disappear as well, so the model is entirely empty and not a list of
    // bare titles.
    filter->setText(QStringLiteral("no tag holds this"));
    QCOMPARE(model.rowCount(), 0);
    filter->clear();
    QCOMPARE(CategoryTitles(model), before);
}

void MainDlgTest::controlCAndTheContextMenuCopyTheSelectedRow()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.SelectFamilyTab(QStringLiteral("Exif")));
    auto& tree = *page.findChild<QTreeView*>();
    const auto& model = *tree.model();
    // Finds the row by its value, then selects the cell beside it: copying must give the value
    // even when the current cell is the name.
    const QModelIndexList make = model.match(model.index(0, CPropertyModel::ValueColumn), Qt::DisplayRole, "Canon", 1,
                                             Qt::MatchRecursive | Qt::MatchExactly);
    QCOMPARE(make.size(), 1);
    tree.setCurrentIndex(make[0].siblingAtColumn(0));
    // The shortcut is sent to the list, which needs the focus to act on it.
    tree.setFocus();
    // Clears what an earlier test may have left, so old text cannot pass for the copied value.
    QApplication::clipboard()->clear();
    QTest::keyClick(&tree, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Canon"));

    // Fixes the order of the actions first, because the lines below trigger them by position. The
    // ampersands only mark mnemonics and are taken out.
    QStringList texts;
    for (QAction* action : tree.actions())
        texts << action->text().remove(u'&');
    QCOMPARE(texts, (QStringList{QStringLiteral("Copy Value"), QStringLiteral("Copy Name and Value"),
                                 QStringLiteral("Copy All")}));
    // With this policy Qt builds the context menu from the widget's own actions, so triggering
    // those actions covers the menu without opening it.
    QCOMPARE(tree.contextMenuPolicy(), Qt::ActionsContextMenu);
    tree.actions().at(1)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Manufacturer: Canon"));
    tree.actions().at(2)->trigger();
    // Copying everything puts a group's title on a line of its own and its rows below, name and
    // value parted by a tab; "Copy Name and Value" uses a colon instead.
    const QStringList lines = QApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.at(0), QStringLiteral("Image"));
    QVERIFY2(lines.contains(QStringLiteral("Manufacturer\tCanon")), qPrintable(lines.join(u'|')));
    QVERIFY(lines.contains(QStringLiteral("Photo")));
}

void MainDlgTest::theFilterAndCopyCoverTheSummary()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto& tree = *page.findChild<CPropertyTree*>();
    const auto& model = *tree.model();
    auto* filter = page.findChild<QLineEdit*>(QStringLiteral("filter"));
    QCOMPARE(filter->placeholderText(), QStringLiteral("Filter by name or value"));
    // Matches in the middle of a value, so the row found is "Exposure" although its name does not
    // contain the text.
    filter->setText(QStringLiteral("ISO 100"));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Exposure"));
    // Copies what the filter has left, not the whole Summary. As the list is flat, no group title
    // comes before the row.
    tree.CopyAll();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Exposure\t1/160 s · f/7.1 · ISO 100 · 135 mm\n"));
    // This time the match is in the name, and the shortcut must again copy the value alone.
    filter->setText(QStringLiteral("camera"));
    tree.setCurrentIndex(model.index(0, 0));
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Canon EOS 40D"));
}

void MainDlgTest::theEditButtonHasAMnemonicAndTheTabsComeBeforeTheList()
{
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    auto* edit = page.findChild<QPushButton*>(QStringLiteral("editMetadata"));
    QCOMPARE(edit->text(), QStringLiteral("&Edit Exif/Iptc"));
    // Derives the shortcut from the button's own text, so the test also holds where the style or
    // platform treats mnemonics differently.
    QCOMPARE(edit->shortcut(), QKeySequence(QKeySequence::mnemonic(edit->text())));
    QWidget* tabs = page.findChild<QTabBar*>();
    QCOMPARE(tabs->nextInFocusChain(), static_cast<QWidget*>(page.findChild<QLineEdit*>(QStringLiteral("filter"))));
    QWidget* list = page.findChild<QTreeView*>();
    // Widgets that take no focus may lie between the filter and the list, and the Tab key passes
    // over them, so the loop does too. The chain is a ring and the filter itself takes focus, so
    // the loop comes to an end.
    QWidget* afterFilter = page.findChild<QLineEdit*>(QStringLiteral("filter"))->nextInFocusChain();
    while (afterFilter->focusPolicy() == Qt::NoFocus)
        afterFilter = afterFilter->nextInFocusChain();
    QCOMPARE(afterFilter, list);
}

void MainDlgTest::aSaveKeepsTheFamilyByNameTheScrollAndTheClosedGroups()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    CMainDlg page(photo, {});
    // Small enough for the list to need its scroll bar; otherwise the position to keep would be
    // zero.
    page.resize(500, 300);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto& tabs = *page.findChild<QTabBar*>();
    QVERIFY(!TabTexts(tabs).contains("Iptc"));
    // The last tab is remembered by its text, because the Iptc tab added by the save comes before
    // it and moves it one place to the right.
    const QString family = tabs.tabText(tabs.count() - 1);
    tabs.setCurrentIndex(tabs.count() - 1);
    auto& tree = *page.findChild<QTreeView*>();
    const QModelIndex firstGroup = tree.model()->index(0, 0);
    // The title is kept and not the index, as the save reloads the rows and old indexes no longer
    // hold.
    const QString closedTitle = firstGroup.data().toString();
    tree.collapse(firstGroup);
    // Lets the list lay itself out after the collapse, so that the scroll bar's maximum is the new
    // one.
    QApplication::processEvents();
    // Halfway down, so that a jump to the top or the bottom would be noticed.
    const int scroll = tree.verticalScrollBar()->maximum() / 2;
    tree.verticalScrollBar()->setValue(scroll);
    // The save adds a family before the one shown.
    const uint32_t caption = GetTagRegistry()->GetTagId("/Iptc/Application/Caption");
    QVERIFY(EditThrough(page, {AcceptEditor([&] { QVERIFY(page.WorkingCopy().SetValueFromText(caption, "Pier")); })}));
    QVERIFY(TabTexts(tabs).contains("Iptc"));
    QCOMPARE(tabs.tabText(tabs.currentIndex()), family);
    QApplication::processEvents();
    // Exactly the group closed before may be closed now; one that was open and came back collapsed
    // fails as well.
    for (int row = 0; row < tree.model()->rowCount(); ++row) {
        const QModelIndex group = tree.model()->index(row, 0);
        QCOMPARE(tree.isExpanded(group), group.data().toString() != closedTitle);
    }
    QCOMPARE(tree.verticalScrollBar()->value(), scroll);
}

void MainDlgTest::aFailedWriteBackReopensTheEditorWithWhatWasTyped()
{
    // This format has no place for the Artist tag, so the save fails without any need to tamper
    // with the file or its folder.
    const QString photo = CopyOf(QStringLiteral("formats/exiv2-canon-powershot-s40.crw"));
    const QByteArray original = ReadAll(photo);
    CMainDlg page(photo, {});
    QString message;
    QString shownAgain;
    // Finds the field by its accessible name within whichever editor is open, as the second editor
    // is a new window with new fields.
    const auto artistOf = [](QWidget& editor) {
        for (QLineEdit* edit : editor.findChildren<QLineEdit*>()) {
            if (edit->accessibleName() == QStringLiteral("Artist"))
                return edit;
        }
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its own.
        return static_cast<QLineEdit*>(nullptr);
    };
    // Three dialogs follow one click: the editor, the warning, and the editor again. The text goes
    // into the field itself and not into the working copy, because the test is about what the user
    // typed.
    QVERIFY(EditThrough(page, {[&](QWidget& editor) {
                                   artistOf(editor)->setText(QStringLiteral("Typed by hand"));
                                   static_cast<QDialog&>(editor).accept();
                               },
                               KeepMessage(message),
                               [&](QWidget& editor) {
                                   shownAgain = artistOf(editor)->text();
                                   static_cast<QDialog&>(editor).reject();
                               }}));
    QVERIFY2(message.contains("could not be saved"), qPrintable(message));
    QCOMPARE(shownAgain, QStringLiteral("Typed by hand"));
    QCOMPARE(ReadAll(photo), original);
}

void MainDlgTest::categoryRowsToggle_data()
{
    // Each row names one gesture, which must both close and open a group.
    QTest::addColumn<QString>("gesture");
    QTest::newRow("Space") << "Space";
    QTest::newRow("F2") << "F2";
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("click in the margin") << "margin";
}

void MainDlgTest::categoryRowsToggle()
{
    QFETCH(QString, gesture);
    CMainDlg page(Samples + QStringLiteral("cameras/Canon_40D.jpg"), {});
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Index 1 is the File tab; the Summary in front of it has no groups to close.
    page.findChild<QTabBar*>()->setCurrentIndex(1);
    auto& tree = *page.findChild<QTreeView*>();
    const QModelIndex category = tree.model()->index(0, 0);
    tree.setCurrentIndex(category);
    QVERIFY(tree.isExpanded(category));
    const auto act = [&] {
        // Measured anew for each gesture, because closing a group changes the layout. The
        // rectangle leaves out the indentation on its left, and that strip is the margin clicked
        // in the last case.
        const QRect row = tree.visualRect(category);
        if (gesture == "Space")
            QTest::keyClick(&tree, Qt::Key_Space);
        else if (gesture == "F2")
            QTest::keyClick(&tree, Qt::Key_F2);
        else if (gesture == "double-click")
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, row.center());
        else
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(tree.indentation() / 2, row.center().y()));
    };
    // Done twice, so a gesture that can close but not open again does not pass.
    act();
    QVERIFY(!tree.isExpanded(category));
    act();
    QVERIFY(tree.isExpanded(category));
}

void MainDlgTest::confirmingWithoutChangesStillReplacesTheFile()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Nikon_D70.jpg"));
    const ino_t before = InodeOf(photo);
    CMainDlg page(photo, {});
    // OK counts as a wish to save even when nothing was changed, so the file is written again and
    // gets a new inode.
    QVERIFY(EditThrough(page, {AcceptEditor()}));
    QVERIFY(InodeOf(photo) != before);
    // Summary, File, Exif and Xmp, as before the save: the reload must not lose a tab.
    QCOMPARE(page.findChild<QTabBar*>()->count(), 4);
}

void MainDlgTest::anEditIsWrittenAndTheTabStaysSelected()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    CMainDlg page(photo, {});
    auto& tabs = *page.findChild<QTabBar*>();
    // The Exif tab, after Summary and File.
    tabs.setCurrentIndex(2);
    const uint32_t artist = GetTagRegistry()->GetTagId("/Exif/Image/Artist");
    // Called by the handler while the editor is open; the page's working copy is what the save
    // takes its changes from.
    const auto setArtist = [&] { QVERIFY(page.WorkingCopy().SetValueFromText(artist, "Ann Example")); };
    QVERIFY(EditThrough(page, {AcceptEditor(setArtist)}));
    QCOMPARE(tabs.currentIndex(), 2);
    // Opens the file again from disk, so the check does not rest on what the page keeps in memory.
    const CTavImagePtr reread = OpenImage(QFile::encodeName(photo).toStdString());
    QVERIFY(reread && Succeeded(reread->Load()));
    std::string text;
    QVERIFY(reread->GetMetadata()->GetValueText(artist, text));
    QCOMPARE(text, std::string("Ann Example"));
    // The page must have reloaded too: the new value has to be in its list, not just in the file.
    const auto& model = *page.findChild<QTreeView*>()->model();
    const QModelIndexList shown = model.match(model.index(0, CPropertyModel::ValueColumn), Qt::DisplayRole,
                                              "Ann Example", 1, Qt::MatchRecursive | Qt::MatchExactly);
    QCOMPARE(shown.size(), 1);
}

void MainDlgTest::fewerFamiliesAfterAnEditSelectTheLastTab()
{
    // A photo with IPTC data, whose whole family the edit takes away.
    const QString photo = CopyOf(QStringLiteral("xmp-iptc/iptc-psAPP13-wIPTC1-psAPP13-wIPTC2.jpg"));
    CMainDlg page(photo, {});
    auto& tabs = *page.findChild<QTabBar*>();
    const QStringList before = TabTexts(tabs);
    QVERIFY(before.contains("Iptc"));
    // Starts on the last tab. With one tab fewer its old index would point past the end, so the
    // selection has to move to the new last one.
    tabs.setCurrentIndex(int(before.size()) - 1);
    const auto removeIptc = [&] {
        CTavMetadata& working = page.WorkingCopy();
        // Setting an empty value removes the tag when the file is saved. The walk stays within the
        // Iptc family, so the other tabs are left as they are.
        for (MetadataPosition at = working.GetFirst(TagFamilyIptc); at; working.GetNext(at, TagFamilyIptc))
            working.SetValue(working.GetEntry(at).id, {});
    };
    QVERIFY(EditThrough(page, {AcceptEditor(removeIptc)}));
    QVERIFY(!TabTexts(tabs).contains("Iptc"));
    QCOMPARE(tabs.count(), before.size() - 1);
    QCOMPARE(tabs.currentIndex(), tabs.count() - 1);
}

void MainDlgTest::cancellingTheEditorWritesNothing()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    const ino_t before = InodeOf(photo);
    CMainDlg page(photo, {});
    const uint32_t artist = GetTagRegistry()->GetTagId("/Exif/Image/Artist");
    // Changes the working copy first and then cancels, which shows that the change is dropped and
    // not merely that an idle editor saves nothing.
    QVERIFY(EditThrough(page, {[&](QWidget& modal) {
                            page.WorkingCopy().SetValueFromText(artist, "Nobody");
                            static_cast<QDialog&>(modal).reject();
                        }}));
    // An unchanged inode means that the file was not even rewritten with the same content.
    QCOMPARE(InodeOf(photo), before);
}

void MainDlgTest::aFailedWriteBackWarnsAndLeavesTheFileAsItWas_data()
{
    // Two failures at different points: the first because the format cannot hold the tag, the
    // second because the old file cannot be put in the trash.
    QTest::addColumn<QString>("sample");
    QTest::addColumn<bool>("trashBlocked");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a format without a place for the tag") << "formats/exiv2-canon-powershot-s40.crw" << false
                                                          << "this image format has no place for /Exif/Image/Artist";
    // A trash that cannot be made stops the write-back, also for root.
    QTest::newRow("a trash that cannot be made") << "cameras/Nikon_D70.jpg" << true << "";
}

void MainDlgTest::aFailedWriteBackWarnsAndLeavesTheFileAsItWas()
{
    QFETCH(QString, sample);
    QFETCH(bool, trashBlocked);
    QFETCH(QString, reason);
    const QString photo = CopyOf(sample);
    const QByteArray original = ReadAll(photo);
    if (trashBlocked) {
        // The data folder is placed below a regular file, where no folder can be made. That fails
        // for any user, whereas missing permissions would not stop root.
        QFile blocker(m_folder->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/data")));
    }
    // Recycling is on for both rows, since the second one depends on it; the first fails for its
    // own reason.
    CMainDlg page(photo, Recycling());
    auto& tabs = *page.findChild<QTabBar*>();
    const int lastTab = tabs.count() - 1;
    tabs.setCurrentIndex(lastTab);
    const uint32_t artist = GetTagRegistry()->GetTagId("/Exif/Image/Artist");
    QString message;
    // After the warning the editor opens again, so a third handler is needed to close it.
    QVERIFY(EditThrough(page, {AcceptEditor([&] { page.WorkingCopy().SetValueFromText(artist, "Lost"); }),
                               KeepMessage(message), RejectEditor()}));
    // The recorded message is the box's title and its text with a bar between them. Only the start
    // is compared, as the system's own wording may follow.
    const QString expected = "Tagrove Free|" + QFileInfo(photo).fileName() + " could not be saved: " + reason;
    QVERIFY2(message.startsWith(expected), qPrintable(message));
    QCOMPARE(ReadAll(photo), original);
    // The page must be as it was as well: no tab lost or added, and the same one selected.
    QCOMPARE(tabs.count(), lastTab + 1);
    QCOMPARE(tabs.currentIndex(), lastTab);
}

void MainDlgTest::anEditOfAFileAnotherProgramChangedMeanwhileIsRefused()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    // The page reads the photo now, so the replacement below happens behind its back.
    CMainDlg page(photo, {});
    // Another program saves the photo while the window shows it, replacing the file as editors do.
    const QString sample = QStringLiteral(TAGROVE_TEST_DATA "/samples/cameras/Nikon_D70.jpg");
    const QByteArray theirs = ReadAll(sample);
    QVERIFY(QFile::copy(sample, photo + ".new"));
    // std::rename replaces an existing file, which QFile::rename refuses to do. The path stays the
    // same while the file behind it is another one.
    QVERIFY(std::rename(QFile::encodeName(photo + ".new").constData(), QFile::encodeName(photo).constData()) == 0);
    const uint32_t artist = GetTagRegistry()->GetTagId("/Exif/Image/Artist");
    QString message;
    QVERIFY(EditThrough(page, {AcceptEditor([&] { page.WorkingCopy().SetValueFromText(artist, "Mine"); }),
                               KeepMessage(message), RejectEditor()}));
    QVERIFY2(message.contains("the file was changed by another program; nothing was written"), qPrintable(message));
    // The other program's version must survive whole; neither the old photo nor the edit may
    // overwrite it.
    QCOMPARE(ReadAll(photo), theirs);
}

void MainDlgTest::recycleSettingPutsTheReplacedFileInTheTrash()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    const QByteArray original = ReadAll(photo);
    CMainDlg page(photo, Recycling());
    QVERIFY(EditThrough(page, {AcceptEditor()}));
    // The trash keeps the old file under files and a record of where it came from under info.
    // Comparing the bytes shows that the original went there and not the newly saved one.
    QCOMPARE(ReadAll(m_folder->filePath(QStringLiteral("data/Trash/files/Canon_40D.jpg"))), original);
    QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("data/Trash/info/Canon_40D.jpg.trashinfo"))));

    // The other half: with the default settings the replaced file is not put in the trash.
    const QString other = CopyOf(QStringLiteral("cameras/Nikon_D70.jpg"));
    CMainDlg plain(other, {});
    QVERIFY(EditThrough(plain, {AcceptEditor()}));
    QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("data/Trash/files/Nikon_D70.jpg"))));
}

void MainDlgTest::missingThumbnailIsMadeOnlyWhenSet_data()
{
    // The longer side becomes 160 and the other keeps the proportion: 400 by 300 is scaled by 0.4
    // to 160 by 120. The invalid QSize in the last row means that no thumbnail is expected.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("landscape") << QSize(400, 300) << true << QSize(160, 120);
    QTest::newRow("portrait") << QSize(300, 400) << true << QSize(120, 160);
    QTest::newRow("square") << QSize(250, 250) << true << QSize(160, 160);
    QTest::newRow("setting off") << QSize(400, 300) << false << QSize();
}

void MainDlgTest::missingThumbnailIsMadeOnlyWhenSet()
{
    QFETCH(QSize, picture);
    QFETCH(bool, create);
    QFETCH(QSize, thumbnail);
    const QString photo = m_folder->filePath(QStringLiteral("plain.jpg"));
    // Drawn on the spot, so its size is known and it surely has no thumbnail yet.
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(photo, "JPG"));
    CMainDlg page(photo, Thumbnails(create));
    // The thumbnail lives in EXIF data, which this picture gets with its first tag.
    const uint32_t artist = GetTagRegistry()->GetTagId("/Exif/Image/Artist");
    QVERIFY(EditThrough(page, {AcceptEditor([&] { page.WorkingCopy().SetValueFromText(artist, "Ann Example"); })}));
    const CTavImagePtr reread = OpenImage(QFile::encodeName(photo).toStdString());
    QVERIFY(reread && Succeeded(reread->Load()));
    // Refers to the pointer held by the reread image, so that image has to stay alive while the
    // size is read.
    const CTavThumbnailPtr& made = reread->GetThumbnail();
    // A missing thumbnail becomes an invalid QSize, which lets one comparison serve both the rows
    // that want one and the row that does not.
    QCOMPARE(made ? QSize(made->GetWidth(), made->GetHeight()) : QSize(), thumbnail);
}

void MainDlgTest::sheetIsNamedAfterTheFileAndApplyWritesNothing()
{
    const QString photo = CopyOf(QStringLiteral("cameras/Canon_40D.jpg"));
    const ino_t before = InodeOf(photo);
    CPropertiesSheet sheet(photo, {});
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Canon_40D.jpg Properties"));
    const auto* pages = sheet.findChild<QTabWidget*>();
    QCOMPARE(pages->count(), 1);
    QCOMPARE(pages->tabText(0), QStringLiteral("Tagrove Free"));
    QVERIFY(!pages->tabIcon(0).isNull());
    auto& buttons = *sheet.findChild<QDialogButtonBox*>();
    QPushButton* apply = buttons.button(QDialogButtonBox::Apply);
    // Disabled, so the click that follows has no effect; the inode confirms that nothing was
    // written.
    QVERIFY(!apply->isEnabled());
    apply->click();
    QCOMPARE(InodeOf(photo), before);
    // Shown first, for otherwise the check that OK closes the sheet would pass on a window that
    // was not visible anyway.
    sheet.show();
    buttons.button(QDialogButtonBox::Ok)->click();
    QVERIFY(!sheet.isVisible());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(InodeOf(photo), before);
}

void MainDlgTest::helpOpensThePageFromTheInstallFolder()
{
    // An empty file will do: the page only has to exist, since the catcher takes its address and
    // nothing opens it.
    QFile page(m_folder->filePath(QStringLiteral("TagroveFree.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    CPropertiesSheet sheet(Samples + QStringLiteral("cameras/Canon_40D.jpg"), InstallFolder(m_folder->path()));
    sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    // Taken back before the comparison, because a failing QCOMPARE returns at once and would leave
    // the handler pointing to a catcher that is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(page.fileName())});
}

void MainDlgTest::f1OpensHelp_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::newRow("in the window") << false;
    QTest::newRow("in the editor") << true;
}

void MainDlgTest::f1OpensHelp()
{
    QFETCH(bool, inEditor);
    QFile page(m_folder->filePath(QStringLiteral("TagroveFree.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    CPropertiesSheet sheet(Samples + QStringLiteral("cameras/Canon_40D.jpg"), InstallFolder(m_folder->path()));
    sheet.show();
    sheet.activateWindow();
    // Keys go to the focused widget, and there may be none until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    if (inEditor) {
        ModalScript script({[](QWidget& editor) {
            // The offscreen platform leaves the window that opened a dialog active.
            editor.activateWindow();
            // The editor is a window of its own and gets the focus some time after it opens. A key
            // sent too early could reach the sheet behind it, and the test would pass without
            // trying the editor.
            const auto focusedInEditor = [&editor] {
                return QApplication::focusWidget() && QApplication::focusWidget()->window() == &editor;
            };
            if (QTest::qWaitFor(focusedInEditor))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            // Done whether or not the focus came, as the click below waits until the editor is
            // closed. If no key was sent, the comparison at the end fails.
            qobject_cast<QDialog*>(&editor)->reject();
        }});
        // Returns only once the handler has closed the editor, so the script can be checked right
        // after it.
        sheet.findChild<QPushButton*>(QStringLiteral("editMetadata"))->click();
        QVERIFY(script.Done());
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(page.fileName())});
}

void MainDlgTest::helpWithoutThePageSaysNotFound_data()
{
    // Either no install folder is known, or the folder is known but holds no help page; the user
    // must get the same message for both.
    QTest::addColumn<bool>("folderSet");
    QTest::newRow("install folder unset") << false;
    QTest::newRow("page missing from the folder") << true;
}

void MainDlgTest::helpWithoutThePageSaysNotFound()
{
    QFETCH(bool, folderSet);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    CPropertiesSheet sheet(Samples + QStringLiteral("cameras/Canon_40D.jpg"),
                           InstallFolder(folderSet ? m_folder->path() : QString()));
    // The message is declared outside the block because it is read after the script has ended.
    QString message;
    {
        // Ready before the click, since the message box is modal and would otherwise wait for an
        // answer.
        ModalScript script({KeepMessage(message)});
        sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
        QVERIFY(script.Done());
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Nothing may be handed to the desktop when the page is missing, not even the address where it
    // should have been.
    QVERIFY(catcher.opened.isEmpty());
    // Compares the end of the recorded message, from the bar after the title on, so the title
    // itself is left open.
    QVERIFY2(message.endsWith("|TagroveFree.html not found!"), qPrintable(message));
}

QTEST_MAIN(MainDlgTest)
#include "MainDlgTest.moc"
