// KDE's own Properties dialog with the plugin loaded from the build folder: the page reads a real
// photo through the real tool, reports a damaged one, and stays responsive while a tool misbehaves.
#include <KFileItem>
#include <KPageWidget>
#include <KPageWidgetModel>
#include <KPropertiesDialog>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

const QString Samples = QStringLiteral(TAGROVE_TEST_SAMPLES);

// A folder for TAGROVE_BINDIR with the programs the page starts.
class ToolFolder {
public:
    ToolFolder() { qputenv("TAGROVE_BINDIR", QFile::encodeName(m_folder.path())); }
    ~ToolFolder() { qunsetenv("TAGROVE_BINDIR"); }

    QString Path(const QString& name) const { return m_folder.filePath(name); }
    bool Link(const QString& name, const QString& target) const { return QFile::link(target, Path(name)); }
    bool Script(const QString& name, const QByteArray& body) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n" + body + '\n') > 0
               && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir m_folder;
};

std::unique_ptr<KPropertiesDialog> OpenProperties(const QString& path)
{
    return std::make_unique<KPropertiesDialog>(KFileItem(QUrl::fromLocalFile(path)));
}

KPageWidgetItem* PageItemNamed(KPropertiesDialog& dialog, const QString& name)
{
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

QString Status(const QWidget* page) { return page->findChild<QLabel*>(QStringLiteral("status"))->text(); }

bool Listed(const QWidget* page) { return page->findChild<QTreeWidget*>(QStringLiteral("tags"))->topLevelItemCount() > 0; }

// The value shown for a tag under the family's tab; a null string when there is no such row.
QString ShownValue(QWidget* page, const QString& family, const QString& tag)
{
    auto* families = page->findChild<QTabBar*>(QStringLiteral("families"));
    for (int i = 0; i < families->count(); ++i)
        if (families->tabText(i) == family)
            families->setCurrentIndex(i);
    const auto* tags = page->findChild<QTreeWidget*>(QStringLiteral("tags"));
    for (int g = 0; g < tags->topLevelItemCount(); ++g)
        for (int r = 0; r < tags->topLevelItem(g)->childCount(); ++r)
            if (tags->topLevelItem(g)->child(r)->text(0) == tag)
                return tags->topLevelItem(g)->child(r)->text(1);
    return {};
}

// Copies a sample into a temporary folder, as the tests never write the originals.
QString Copy(const QTemporaryDir& folder, const QString& sample)
{
    const QString copy = folder.filePath(QFileInfo(sample).fileName());
    QFile::copy(Samples + u'/' + sample, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

} // namespace

class PropertiesPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::addLibraryPath(QStringLiteral(TAGROVE_PLUGIN_FOLDER)); }

    void photoShowsItsFamiliesGroupsAndTagsOnTheTagroveFreePage()
    {
        ToolFolder tools;
        QVERIFY(tools.Link(QStringLiteral("tagrove"), QStringLiteral(TAGROVE_TEST_CLI)));
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QVERIFY(page);
        QCOMPARE(Status(page), QStringLiteral("Reading metadata\u2026"));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);

        const auto* families = page->findChild<QTabBar*>(QStringLiteral("families"));
        QStringList tabs;
        for (int i = 0; i < families->count(); ++i)
            tabs << families->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("File"), QStringLiteral("Exif")}));
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Manufacturer")), QStringLiteral("Canon"));
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Model")), QStringLiteral("Canon EOS 40D"));
        QCOMPARE(ShownValue(page, QStringLiteral("File"), QStringLiteral("File Name")), QStringLiteral("Canon_40D.jpg"));
        const auto* tags = page->findChild<QTreeWidget*>(QStringLiteral("tags"));
        QVERIFY(tags->topLevelItem(0)->isExpanded());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("status"))->isHidden());

        // The picture of the page in the documentation, when asked for.
        if (const QString folder = qEnvironmentVariable("TAGROVE_SCREENSHOT_DIR"); !folder.isEmpty()) {
            dialog->setCurrentPage(PageItemNamed(*dialog, QStringLiteral("Tagrove Free")));
            ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Manufacturer"));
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
        auto dialog = OpenProperties(text);
        QVERIFY(!PageNamed(*dialog, QStringLiteral("Tagrove Free")));

        const QString photo = Copy(folder, QStringLiteral("cameras/Canon_40D.jpg"));
        KPropertiesDialog several(KFileItemList{KFileItem(QUrl::fromLocalFile(photo)), KFileItem(QUrl::fromLocalFile(photo))});
        QVERIFY(!PageNamed(several, QStringLiteral("Tagrove Free")));
    }

    void multiLineValuesShowOnOneLineWithTheFullTextAsTooltip()
    {
        ToolFolder tools;
        QVERIFY(tools.Script(QStringLiteral("tagrove"),
                             "printf '%s' '[{\"file\": \"x\", \"tags\": [{\"family\": \"Exif\", \"group\": \"Image\", "
                             "\"path\": \"/Exif/Image/ImageDescription\", \"title\": \"Description\", "
                             "\"display\": \"first\\nsecond\", \"text\": \"\"}, {\"family\": \"Exif\", \"group\": \"Image\", "
                             "\"path\": \"/Exif/Image/Orientation\", \"title\": \"Orientation\", \"display\": \"<undefined>\", "
                             "\"text\": \"\"}]}]'"));
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        const QTreeWidgetItem* row = page->findChild<QTreeWidget*>(QStringLiteral("tags"))->topLevelItem(0)->child(0);
        QCOMPARE(row->text(1), QStringLiteral("first second"));
        QCOMPARE(row->toolTip(1), QStringLiteral("first\nsecond"));
        QCOMPARE(ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Orientation")), QStringLiteral("<undefined>"));
    }

    void failuresAreReportedOnThePageWhileTheDialogStaysResponsive_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QByteArray>("tool"); // a script body; empty runs the real tool
        QTest::addColumn<QString>("reason");
        const QString damaged = QStringLiteral("bad/issue_1097_poc.crw");
        const QString photo = QStringLiteral("cameras/Canon_40D.jpg");
        QTest::newRow("damaged photo") << damaged << QByteArray() << QStringLiteral("the file is damaged or does not follow its format");
        QTest::newRow("tool hangs") << photo << QByteArray("exec sleep 60")
                                    << QStringLiteral("reading timed out after 5 seconds");
        QTest::newRow("endless output") << photo << QByteArray("exec yes") << QStringLiteral("its metadata is larger than 16 MB");
        QTest::newRow("tool crashes") << photo << QByteArray("kill -SEGV $$") << QStringLiteral("the metadata tool crashed");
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
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        ticker.start(20);
        sinceTick.start();
        const QString prefix = QStringLiteral("The metadata of %1 could not be read: ").arg(QFileInfo(photo).fileName());
        QTRY_VERIFY_WITH_TIMEOUT(Status(page).startsWith(prefix), 10000);
        QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
        QCOMPARE(Status(page).mid(prefix.size()), reason);
        QVERIFY(!Listed(page));
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("edit"))->isEnabled());
    }

    void missingToolIsReported()
    {
        ToolFolder tools;
        auto dialog = OpenProperties(Samples + QStringLiteral("/cameras/Canon_40D.jpg"));
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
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
        ShownValue(page, QStringLiteral("Exif"), QStringLiteral("Model"));
        const int exifTab = page->findChild<QTabBar*>(QStringLiteral("families"))->currentIndex();

        auto* edit = page->findChild<QPushButton*>(QStringLiteral("edit"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(!edit->isEnabled());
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
        QVERIFY(tools.Script(QStringLiteral("tagrove-desktop"), "sleep 1\necho done > \"$0.done\""));
        auto dialog = OpenProperties(photo);
        QWidget* page = PageNamed(*dialog, QStringLiteral("Tagrove Free"));
        QTRY_VERIFY_WITH_TIMEOUT(Listed(page), 10000);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("edit")), Qt::LeftButton);
        dialog.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(tools.Path(QStringLiteral("tagrove-desktop.done"))), 10000);
    }
};

QTEST_MAIN(PropertiesPageTest)
#include "PropertiesPageTest.moc"
