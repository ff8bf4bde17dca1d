// KDE's own Properties dialog with the plugin loaded from the build folder: the page reads a real
// photo through the real tool, opens on the summary with a map, shows plain labels and nested items,
// filters and copies, remembers the family chosen, turns editing off for a file that cannot be
// saved, reports a damaged photo, and stays responsive while a tool misbehaves.
#include "FamilyModel.h"

#include <KFileItem>
#include <KPageWidget>
#include <KPageWidgetModel>
#include <KPropertiesDialog>

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

const QString Samples = QStringLiteral(TAGROVE_TEST_SAMPLES);

// A folder for TAGROVE_BINDIR with the programs the page starts.
class ToolFolder {
public:
    // The plugin asks for the programs while the dialog is being built, so a test needs its
    // ToolFolder before it calls OpenProperties. The variable holds for the whole process, so only
    // one ToolFolder may exist at a time.
    ToolFolder() { qputenv("TAGROVE_BINDIR", QFile::encodeName(m_folder.path())); }
    ~ToolFolder() { qunsetenv("TAGROVE_BINDIR"); }

    QString Path(const QString& name) const { return m_folder.filePath(name); }
    bool Link(const QString& name, const QString& target) const { return QFile::link(target, Path(name)); }
    bool Script(const QString& name, const QByteArray& body) const
    {
        // Opening for writing empties an older script of the same name, so a test can change what
        // the tool does between two dialogs. The file is closed on return and can be run from then
        // on.
        QFile file(Path(name));
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body + '\n') > 0
               && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A tagrove that answers every image with json.
    bool Answer(const QByteArray& json) const
    {
        // The JSON goes through a file and cat, so its quotes and backslashes need no escaping for
        // the shell. Only the path has to be quoted.
        QFile answer(Path(QStringLiteral("answer.json")));
        return answer.open(QIODevice::WriteOnly) && answer.write(json) == json.size() &&
               Script(QStringLiteral("tagrove"), "cat '" + QFile::encodeName(answer.fileName()) + "'");
    }

private:
    QTemporaryDir m_folder;
};

// A settings folder of the test's own, as XDG_CONFIG_HOME.
class ConfigFolder {
public:
    // Like ToolFolder, this must exist before the dialog. Pages opened during its life share one
    // settings file, which is how a choice made in one dialog reaches the next.
    ConfigFolder() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path())); }
    ~ConfigFolder() { qunsetenv("XDG_CONFIG_HOME"); }

    QString Settings() const { return m_folder.filePath(QStringLiteral("tagrove/tagrove.conf")); }
    QByteArray Read() const
    {
        // A settings file that was never written reads as empty text, the same as an empty one.
        QFile file(Settings());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Write(const QByteArray& text) const
    {
        // The temporary folder starts out empty, and QFile does not create the "tagrove" folder
        // the settings lie in.
        QDir().mkpath(QFileInfo(Settings()).path());
        QFile file(Settings());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

private:
    QTemporaryDir m_folder;
};

// What the tool prints for a read-only photo with a summary, plain labels and a nested XMP history.
QByteArray ReadOnlyAnswer()
{
    QFile file(QStringLiteral(TAGROVE_TEST_FIXTURES "/read-only-answer.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Notes the addresses the page asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // QDesktopServices calls the handler by its name, so Open has to stay a slot. While the
    // catcher lives, https addresses end up in its list and no browser starts.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

std::unique_ptr<KPropertiesDialog> OpenProperties(const QString& path)
{
    // Building the dialog also loads the plugins and starts the page's read, so the environment
    // must be ready by now. The dialog is not shown, and most tests work on it that way.
    return std::make_unique<KPropertiesDialog>(KFileItem(QUrl::fromLocalFile(path)));
}

KPageWidgetItem* PageItemNamed(KPropertiesDialog& dialog, const QString& name)
{
    // Page names are kept in the page widget's model and not in the pages themselves, so the
    // search goes through the model's rows. It gives null when the plugin added no page.
    const auto* model = qobject_cast<const KPageWidgetModel*>(dialog.findChild<KPageWidget*>()->model());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->data(index).toString() == name)
            return model->item(index);
    }
    return nullptr;
}

QWidget* PageNamed(KPropertiesDialog& dialog, const QString& name)
{
    KPageWidgetItem* item = PageItemNamed(dialog, name);
    return item ? item->widget() : nullptr;
}

// Tests find the page's widgets by object name, so names such as "status", "tags" and "families"
// have to stay the same in the page.
QString Status(const QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("status"))->text(); }

QTreeView* Tags(const QWidget* page) { return page->findChild<QTreeView*>(QStringLiteral("tags")); }
QTabBar* Families(const QWidget* page) { return page->findChild<QTabBar*>(QStringLiteral("families")); }

// Rows appear only after the tool's answer has been read, so this is false both during the read
// and after a failed one. Tests wait for it before they look at tabs or values.
bool Listed(const QWidget* page) { return Tags(page)->model()->rowCount() > 0; }

QStringList Tabs(const QWidget* page)
{
    QStringList tabs;
    for (int i = 0; i < Families(page)->count(); ++i)
        tabs << Families(page)->tabText(i);
    return tabs;
}

// A family without a tab gives the index -1, which QTabBar ignores, so the tab open before stays
// open.
void SelectFamily(QWidget* page, const QString& family) { Families(page)->setCurrentIndex(Tabs(page).indexOf(family)); }

// The row shown with this label or raw name, at any depth; invalid when there is none.
QModelIndex FindRow(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = {})
{
    // The search goes depth first: the rows below a row are tried before its next sibling. If a
    // name occurs twice, the match is the one higher up in the fully unfolded tree.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name || index.data(FamilyModel::RawNameRole).toString() == name)
            return index;
        if (const QModelIndex found = FindRow(model, name, index); found.isValid())
            return found;
    }
    return {};
}

// The value shown for a tag under the family's tab; a null string when there is no such row.
QString ShownValue(QWidget* page, const QString& family, const QString& tag)
{
    // The tab comes first because the model holds the rows of the chosen family. It stays chosen
    // afterwards, and later steps of some tests build on that.
    SelectFamily(page, family);
    const QModelIndex row = FindRow(Tags(page)->model(), tag);
    return row.isValid() ? row.siblingAtColumn(FamilyModel::ValueColumn).data().toString() : QString();
}

QAction* Action(const QWidget* page, const QString& text)
{
    // The view's own actions are searched, as they also make up its context menu. The text must
    // match in full, so "Copy All" does not find "Copy Name and Value".
    for (QAction* action : Tags(page)->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Copies a sample into a temporary folder, as the tests never write the originals.
QString Copy(const QTemporaryDir& folder, const QString& sample)
{
    const QString copy = folder.filePath(QFileInfo(sample).fileName());
    QFile::copy(Samples + u'/' + sample, copy);
    // QFile::copy takes over the permissions of the source, so a write-protected sample would give
    // a copy that the editor could not save.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. Tests create their folders and
// the URL catcher before the dialog, so the dialog is destroyed first and the environment stays
// valid as long as a page uses it.
class PropertiesPageTest : public QObject {
    Q_OBJECT

private slots:
    // Qt searches an added path before the others, so the dialogs load the plugin from the build
    // folder even where another one is installed. This has to happen before the first dialog is
    // built.
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(TAGROVE_PLUGIN_FOLDER)); }

    void photoShowsItsFamiliesGroupsAndTagsOnTheTagroveFreePage()
    {
        ConfigFolder config;
        ToolFolder tools;
        QVERIFY(tools.Link(QStringLiteral("tagrove"), QStringLiteral(TAGROVE_TEST_CLI)));
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QVERIFY(page);
        // The tool's answer arrives through the event loop, which has not run since the dialog was
        // built, so the page must still be waiting here.
        QCOMPARE(Status(page), QStringLiteral("Reading metadata\u2026"));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
        // Ten seconds is twice the reader's own limit of five, so the read has ended one way or
        // the other before the test gives up.
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);

        // A tool that gives a summary puts it first.
        QStringList tabs = Tabs(page);
        if (tabs.first() == QStringLiteral("Summary"))
            tabs.removeFirst();
        QCOMPARE(tabs, (QStringList{QStringLiteral("File"), QStringLiteral("Exif")}));
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Manufacturer")), QStringLiteral("Canon"));
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Model")), QStringLiteral("Canon EOS 40D"));
        QCOMPARE(ShownValue(page, QStringLiteral("File"), QStringLiteral("File Name")), QStringLiteral("Canon_40D.jpg"));
        // The last ShownValue left the File tab open, so this is the first group of that family.
        QVERIFY(Tags(page)->isExpanded(Tags(page)->model()->index(0, 0)));
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
        // The dialog has not been shown, so isVisible() would be false for every widget on the
        // page. isHidden() tells whether the page itself hid this one.
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("status"))->isHidden());

        // The picture of the page in the documentation, when asked for.
        if (const QString folder = qEnvironmentVariable("TAGROVE_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog->setCurrentPage(PageItemNamed(*dialog, QStringLiteral("Tagrove Free")));
            // The checks above have moved to other tabs, so the picture needs the first one chosen
            // again.
            Families(page)->setCurrentIndex(0);
            dialog->resize(dialog->sizeHint().expandedTo(QSize(640, 560)));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QVERIFY(dialog->grab().save(folder + QStringLiteral("/dolphin-properties-page.png")));
        }
    }

    void pageIsOnlyForOneSupportedImage()
    {
        QTemporaryDir folder;
        const QString text = folder.filePath(QStringLiteral("notes.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes\n") > 0);
        file.close();
        // One local file is all the plugin's constructor asks for, so a text file gets no page
        // only if the dialog does not load the plugin for its type.
        auto dialog = OpenProperties(text);
        QVERIFY(!PageNamed(*dialog, QStringLiteral("Tagrove Free")));

        const QString photo = Copy(folder, QStringLiteral("cameras/Canon_40D.jpg"));
        // The same photo twice makes two items. Either alone would get the page, so nothing but
        // the count can keep it away.
        KPropertiesDialog several(KFileItemList{KFileItem(QUrl::fromLocalFile(photo)), KFileItem(QUrl::fromLocalFile(photo))});
        QVERIFY(!PageNamed(several, QStringLiteral("Tagrove Free")));
    }

    void multiLineValuesShowOnOneLineWithTheFullTextAsTooltip()
    {
        ToolFolder tools;
        // printf with '%s' leaves backslashes alone, so the JSON arrives with \n as two characters
        // and only the parser turns them into a line break.
        QVERIFY(tools.Script(QStringLiteral("tagrove"),
                             "printf '%s' '[{\"file\": \"x\", \"tags\": [{\"family\": \"Exif\", \"group\": \"Image\", "
                             "\"path\": \"/Exif/Image/ImageDescription\", \"title\": \"Description\", "
                             "\"display\": \"first\\nsecond\", \"text\": \"\"}, {\"family\": \"Exif\", \"group\": \"Image\", "
                             "\"path\": \"/Exif/Image/Orientation\", \"title\": \"Orientation\", \"display\": \"<undefined>\", "
                             "\"text\": \"\"}]}]'"));
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        const QAbstractItemModel* model = Tags(page)->model();
        // The outer index is the Image group, the inner one its first tag, Description.
        const QModelIndex row = model->index(0, FamilyModel::ValueColumn, model->index(0, 0));
        QCOMPARE(row.data().toString(), QStringLiteral("first second"));
        // The tooltip puts the path, then an empty line, before the full value. Only the end is
        // compared here, as the line break inside the value is what matters.
        QVERIFY(row.data(Qt::ToolTipRole).toString().endsWith(QStringLiteral("\n\nfirst\nsecond")));
        // Angle brackets have to come through as plain text and must not be dropped as markup.
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Orientation")), QStringLiteral("<undefined>"));
    }

    void pageOpensOnTheSummaryWithAMapAndTheFamiliesShowPlainLabelsAndNestedItems()
    {
        ConfigFolder config;
        ToolFolder tools;
        QVERIFY(tools.Answer(ReadOnlyAnswer()));
        UrlCatcher urls;
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        QCOMPARE(Tabs(page), (QStringList{QStringLiteral("Summary"), QStringLiteral("Exif"), QStringLiteral("Xmp")}));
        QCOMPARE(Families(page)->currentIndex(), 0);
        QCOMPARE(ShownValue(page, QStringLiteral("Summary"), QStringLiteral("Camera")), QStringLiteral("Canon EOS 40D"));
        auto* map = page->findChild<QPushButton*>(QStringLiteral("map"));
        QVERIFY(!map->isHidden());
        QCOMPARE(map->text(), QStringLiteral("Show on map"));
        // Showing the page must not open anything by itself; only the click below may.
        QVERIFY(urls.opened.isEmpty());
        map->click();
        QCOMPARE(urls.opened, QList<QUrl>{QUrl(QStringLiteral(
                                  "https://www.openstreetmap.org/?mlat=43.467448&mlon=11.885126#map=15/43.467448/11.885126"))});

        // The label for people, the raw name and the path in the tooltip.
        SelectFamily(page, QStringLiteral("Exif"));
        QVERIFY(map->isHidden());
        // Choosing a family changes the rows of this same model, so the pointer serves for the Xmp
        // tab too. Row indexes do not carry over and are looked up again after the switch.
        const QAbstractItemModel* model = Tags(page)->model();
        const QModelIndex iso = FindRow(model, QStringLiteral("ISOSpeedRatings"));
        QCOMPARE(iso.data().toString(), QStringLiteral("ISO Speed"));
        QCOMPARE(iso.data(Qt::ToolTipRole).toString(), QStringLiteral("/Exif/Photo/ISOSpeedRatings\n\n100"));

        // Nested items hang under the rows that hold them, unfolded.
        SelectFamily(page, QStringLiteral("Xmp"));
        // The path runs from History to its first item [1] and on to that item's Action, each the
        // first child of the one before. The tooltip checked below names the same steps.
        const QModelIndex first = model->index(0, 0, FindRow(model, QStringLiteral("History")));
        QCOMPARE(first.data().toString(), QStringLiteral("[1]"));
        const QModelIndex action = model->index(0, 0, first);
        QCOMPARE(action.data().toString(), QStringLiteral("Action"));
        QCOMPARE(action.siblingAtColumn(FamilyModel::ValueColumn).data().toString(), QStringLiteral("saved"));
        QCOMPARE(action.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("/Xmp/Media Management/History/[1]/stEvt:action\n\nsaved"));
        QVERIFY(Tags(page)->isExpanded(first));

        // The file cannot be saved: editing is off, and the page says why.
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
        const auto* restriction = page->findChild<QLabel*>(QStringLiteral("restriction"));
        QVERIFY(!restriction->isHidden());
        // The photo on disk is a JPEG, so a reason that speaks of CR3 files can only come from the
        // tool's answer.
        QCOMPARE(restriction->text(),
                 QStringLiteral("The metadata of Canon_40D.jpg can be read but not edited: the engine cannot write CR3 files"));
    }

    void filterHidesTheRowsItDoesNotMatchAndRowsCopyAsValuesOrTabSeparatedLines()
    {
        ConfigFolder config;
        ToolFolder tools;
        QVERIFY(tools.Answer(ReadOnlyAnswer()));
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        const QAbstractItemModel* model = Tags(page)->model();
        auto* filter = page->findChild<QLineEdit*>(QStringLiteral("filter"));
        QCOMPARE(filter->placeholderText(), QStringLiteral("Filter by name or value"));
        QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
        // The filter looks at values as well as names: Exposure stays because its value contains
        // "ISO 100", while Camera with "Canon EOS 40D" goes. The text also stays in force when the
        // tab changes to Exif below.
        QTest::keyClicks(filter, QStringLiteral("ISO"));
        QVERIFY(!FindRow(model, QStringLiteral("Camera")).isValid());
        QVERIFY(FindRow(model, QStringLiteral("Exposure")).isValid());
        SelectFamily(page, QStringLiteral("Exif"));
        QVERIFY(!FindRow(model, QStringLiteral("Model")).isValid());
        QVERIFY(FindRow(model, QStringLiteral("ISOSpeedRatings")).isValid());
        filter->clear();
        QVERIFY(FindRow(model, QStringLiteral("Model")).isValid());

        SelectFamily(page, QStringLiteral("Summary"));
        dialog->setCurrentPage(PageItemNamed(*dialog, QStringLiteral("Tagrove Free")));
        // The copy shortcut reaches the list only in an active window with the focus on the list,
        // so this test has to show the dialog and wait for it.
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        Tags(page)->setFocus();
        // The copy actions work on the current row, so it is set before the key press.
        Tags(page)->setCurrentIndex(FindRow(model, QStringLiteral("Camera")));
        QTest::keyClick(Tags(page), Qt::Key_C, Qt::ControlModifier);
        QClipboard* clipboard = QGuiApplication::clipboard();
        QCOMPARE(clipboard->text(), QStringLiteral("Canon EOS 40D"));
        QCOMPARE(Tags(page)->contextMenuPolicy(), Qt::ActionsContextMenu);
        Action(page, QStringLiteral("Copy Name and Value"))->trigger();
        QCOMPARE(clipboard->text(), QStringLiteral("Camera\tCanon EOS 40D"));
        Action(page, QStringLiteral("Copy All"))->trigger();
        // Copy All takes the rows of the family that is open: the three of the Summary, and none
        // from Exif or Xmp. Every line ends with a line break, the last one too.
        QCOMPARE(clipboard->text(), QStringLiteral("Camera\tCanon EOS 40D\nExposure\t1/160 s \u00b7 f/7.1 \u00b7 ISO 100 \u00b7 135 mm\n"
                                                   "Location\t43.467448\u00b0 N, 11.885126\u00b0 E\n"));
    }

    void theFamilyChosenLastIsTheOneTheNextPageOpensOn()
    {
        ConfigFolder config;
        // A setting from another section is there beforehand, to show that remembering a family
        // leaves the rest of the file as it was.
        QVERIFY(config.Write("[General]\nRecycleReplacedFile=true\n"));
        ToolFolder tools;
        QVERIFY(tools.Answer(ReadOnlyAnswer()));
        const QString photo = Samples + QStringLiteral("/cameras/Canon_40D.jpg");
        const auto shownFamily = [](const QWidget* page) { return Families(page)->tabText(Families(page)->currentIndex()); };
        {
            auto dialog = OpenProperties(photo);
            QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
            QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
            QCOMPARE(shownFamily(page), QStringLiteral("Summary"));
            SelectFamily(page, QStringLiteral("Xmp"));
            // The choice is on disk while the dialog is still open, so it does not depend on how
            // the dialog is closed. The comparison covers the whole file, so nothing else may be
            // added.
            QCOMPARE(config.Read(), QByteArray("[General]\nRecycleReplacedFile=true\n\n[Page]\nFamily=Xmp\n"));
        }
        auto again = OpenProperties(photo);
        QWidget* page = PageNamed(*again, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        QCOMPARE(shownFamily(page), QStringLiteral("Xmp"));

        // An image without that family opens on its summary, and the choice stays.
        QVERIFY(tools.Answer("[{\"file\": \"x\", \"summary\": [{\"key\": \"Camera\", \"value\": \"X\"}], \"tags\": []}]"));
        auto other = OpenProperties(photo);
        QWidget* otherPage = PageNamed(*other, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(otherPage), 10000);
        QCOMPARE(shownFamily(otherPage), QStringLiteral("Summary"));
        // Opening on the summary for lack of an Xmp tab is the page's doing and not a choice, so
        // it must not replace the stored family.
        QVERIFY(config.Read().endsWith("[Page]\nFamily=Xmp\n"));
    }

    void failuresAreReportedOnThePageWhileTheDialogStaysResponsive_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QByteArray>("tool"); // a script body; empty runs the real tool
        QTest::addColumn<QString>("reason");
        const QString damaged = QStringLiteral("bad/issue_1097_poc.crw");
        const QString photo = QStringLiteral("cameras/Canon_40D.jpg");
        QTest::newRow("damaged photo") << damaged << QByteArray() << QStringLiteral("the file is damaged or does not follow its format");
        // With exec, sleep takes the place of the shell, so the reader's kill hits it directly.
        // Otherwise only the shell would die and sleep would run on.
        QTest::newRow("tool hangs") << photo << QByteArray("exec sleep 60")
                                    << QStringLiteral("reading timed out after 5 seconds");
        // yes prints without end, so the read stops at OutputLimit long before the time is up. The
        // 16 in the message is that limit in MB.
        QTest::newRow("endless output") << photo << QByteArray("exec yes") << QStringLiteral("its metadata is larger than 16 MB");
        // $$ is the shell's own process number, so the script ends by a signal, which QProcess
        // reports as a crash and not as an exit status.
        QTest::newRow("tool crashes") << photo << QByteArray("kill -SEGV $$") << QStringLiteral("the metadata tool crashed");
        // The script ends with status 0, so the reader gets as far as parsing and fails only
        // there.
        QTest::newRow("not JSON") << photo << QByteArray("echo hello")
                                  << QStringLiteral("the metadata tool's output could not be understood");
    }

    void failuresAreReportedOnThePageWhileTheDialogStaysResponsive()
    {
        QFETCH(QString, photo);
        QFETCH(QByteArray, tool);
        QFETCH(QString, reason);
        ToolFolder tools;
        QVERIFY(tool.isEmpty() ? tools.Link(QStringLiteral("tagrove"), QStringLiteral(TAGROVE_TEST_CLI))
                               : tools.Script(QStringLiteral("tagrove"), tool));
        auto dialog = OpenProperties(Samples + u'/' + photo);
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QVERIFY(page);

        // Ticks of a short timer show the longest time the dialog's event loop was held up.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            // restart() gives the milliseconds since the last tick and starts counting anew. Ticks
            // are due every 20 ms, so a call that blocks the event loop for 300 ms shows up as a
            // gap of about that length.
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        ticker.start(20);
        // No tick can come before the event loop runs in the wait below, so the clock is running
        // by the time the first one reads it.
        sinceTick.start();
        const QString prefix = QStringLiteral("The metadata of %1 could not be read: ").arg(QFileInfo(photo).fileName());
        QTRY_VERIFY_WITH_TIMEOUT(Status(page).startsWith(prefix), 10000);
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
        // What follows the prefix must be the reason alone, so "tagrove: " or the image's path
        // left in front of it would fail here.
        QCOMPARE(Status(page).mid(prefix.size()), reason);
        QVERIFY(!Listed(page));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
    }

    void missingToolIsReported()
    {
        // The folder stays empty, so the page gets a path to a program that does not exist, and
        // starting it fails at once.
        ToolFolder tools;
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        // Only the part before the parentheses is compared, as the system's own explanation in
        // them can differ between machines.
        QTRY_VERIFY_WITH_TIMEOUT(Status(page).contains(tools.Path(QStringLiteral("tagrove")) + QStringLiteral(" could not be started")),
                                 10000);
    }

    void editStartsTheEditorOnTheImageAndReloadsWhenItEnds()
    {
        QTemporaryDir folder;
        const QString photo = Copy(folder, QStringLiteral("cameras/Canon_40D.jpg"));
        ToolFolder tools;
        QVERIFY(tools.Link(QStringLiteral("tagrove"), QStringLiteral(TAGROVE_TEST_CLI)));
        // The stand-in editor changes the model a moment after it starts, as a person would.
        QVERIFY(tools.Script(QStringLiteral("tagrove-desktop"),
                             "printf '%s\\n' \"$@\" > \"$0.args\"\nsleep 1\nexec '" TAGROVE_TEST_CLI
                             "' set \"$2\" '/Exif/Image/Model=Edited Model' >/dev/null"));
        auto dialog = OpenProperties(photo);
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        // Called only to leave the Exif tab open; the value is not needed yet.
        ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Model"));
        const int exifTab = page->findChild<QTabBar*>(QStringLiteral("families"))->currentIndex();

        auto* edit = page->findChild<QPushButton*>(QStringLiteral("edit"));
        QTest::mouseClick(edit, Qt::LeftButton);
        // The editor sleeps for a second first, so the button must be off now, and a second editor
        // cannot be started on the image.
        QVERIFY(!edit->isEnabled());
        // The macro evaluates the expression again on each try, so every try looks the row up anew
        // and finds the edited value once the page has reloaded.
        QTRY_COMPARE_WITH_TIMEOUT(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Model")),
                                  QStringLiteral("Edited Model"), 10000);
        QFile args(tools.Path(QStringLiteral("tagrove-desktop.args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll(), "edit\n" + QFile::encodeName(photo) + '\n');
        QCOMPARE(page->findChild<QTabBar*>(QStringLiteral("families"))->currentIndex(), exifTab);
        QTRY_VERIFY(edit->isEnabled());
    }

    void editorOutlivesTheDialog()
    {
        QTemporaryDir folder;
        const QString photo = Copy(folder, QStringLiteral("cameras/Canon_40D.jpg"));
        ToolFolder tools;
        QVERIFY(tools.Link(QStringLiteral("tagrove"), QStringLiteral(TAGROVE_TEST_CLI)));
        // The marker file is written after the pause, so it appears only if the script is still
        // alive by then.
        QVERIFY(tools.Script(QStringLiteral("tagrove-desktop"), "sleep 1\necho done > \"$0.done\""));
        auto dialog = OpenProperties(photo);
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("edit")), Qt::LeftButton);
        // Destroys the dialog and its page while the script is still in its pause. An editor tied
        // to the page's lifetime would end here.
        dialog.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(tools.Path(QStringLiteral("tagrove-desktop.done"))), 10000);
    }
};

// The macro creates the QApplication that the widgets need. Classes with Q_OBJECT are declared in
// this .cpp, so their moc output has to be included after them.
QTEST_MAIN(PropertiesPageTest)
#include "PropertiesPageTest.moc"
