// The window, the editor, its dialogs and the menus in German, as a user with LANG=de_DE.UTF-8 meets
// them: the catalogue of the build and Qt's own translations installed as the program installs them.
#include "EditorTestSupport.h"

#include "core/TavTranslate.h"
#include "desktop/RegistrationEntries.h"
#include "desktop/Translations.h"
#include "ui/editor/EditDateTimeDlg.h"
#include "ui/editor/EditGpsCoordDlg.h"
#include "ui/editor/EditMetadataPropertyDlg.h"
#include "ui/viewer/MainDlg.h"
#include "ui/viewer/PropertiesSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <clocale>
#include <map>

using namespace TAVLib;
using namespace EditorTests;

namespace {

// The letter after each & in the texts of the visible page's labels and the dialog's buttons.
QStringList Accelerators(const QList<QWidget*>& widgets)
{
    QStringList letters;
    for (QWidget* widget : widgets) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        // Only the first & of a text counts, and one at the very end has no letter behind it.
        // "Kamera&modell" has it at 6, so the letter is the "m" at 7. Lower case makes "&U" and
        // "&u" the same shortcut, as they are on the keyboard.
        const qsizetype at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size())
            letters << text.mid(at + 1, 1).toLower();
    }
    return letters;
}

// Searches nested widgets too and leaves the & in the texts, so expected labels are written with
// their shortcut mark.
QStringList LabelTexts(QWidget* page)
{
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// "label: value" of each row the window's list shows below parent.
QStringList ShownRows(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    // Goes one level deep: the default parent gives the top rows, and the rows of a group need the
    // group's index. Spaces around the label are dropped, those in the value are kept.
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row)
        rows << model.index(row, 0, parent).data().toString().trimmed() + QStringLiteral(": ") +
                    model.index(row, 1, parent).data().toString();
    return rows;
}

// A file that cannot be opened comes back empty, so the contains() checks on it fail instead of
// passing unnoticed.
QByteArray PackagedFile(const char* name)
{
    QFile file(QStringLiteral(TAGROVE_PACKAGED_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The tests need the process itself to run in German. initTestCase checks that and installs the
// translations before a window is built, since the windows fetch their texts as they are
// constructed. The expected strings are spelled out in full, so a changed translation has to be
// changed here as well.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // With a null pointer setlocale only reports the locale. QApplication has already taken it
        // from the environment, and a locale the system lacks leaves another name here. Skipping
        // in initTestCase skips every test of the class, so a machine without German reports no
        // failures.
        if (!std::setlocale(LC_MESSAGES, nullptr) || QByteArray(std::setlocale(LC_MESSAGES, nullptr)) != "de_DE.UTF-8")
            QSKIP("de_DE.UTF-8 is not generated (tools/install-deps.sh makes it)");
        // Only the messages are wanted in German from the C library. With a German LC_NUMERIC its
        // number functions would read and write 5,9 where a decimal point is expected.
        std::setlocale(LC_NUMERIC, "C");
        InstallTranslations(*qApp);
        BindTranslations(TAGROVE_LOCALE_DIR);
        UseTagRegistry();
    }

    void windowShowsItsSummaryButtonsAndCopyMenuInGerman()
    {
        CPropertiesSheet sheet(QStringLiteral(TAGROVE_TEST_DATA "/samples/cameras/gps_DSCN0010.jpg"), {});
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Eigenschaften von gps_DSCN0010.jpg"));
        auto* tabs = sheet.findChild<QTabBar*>(QStringLiteral("familyTabs"));
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QString::fromUtf8("Übersicht"));
        auto* tree = sheet.findChild<QTreeView*>(QStringLiteral("propertyList"));
        // This reference is used again after the tab changes at the end of the test, so the list
        // has to refill its model and not replace it.
        const QAbstractItemModel& model = *tree->model();
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
        // Labels, units, hemispheres and numbers in German; the camera's name as the photo has it.
        QCOMPARE(ShownRows(model),
                 (QStringList{QStringLiteral("Kamera: NIKON COOLPIX P6000"),
                              QString::fromUtf8(
                                  "Belichtung: 1/75 s · f/5,9 · ISO 64 · 24 mm (entspricht 112 mm Kleinbild)"),
                              QStringLiteral("Aufgenommen: 22.10.2008 16:28:39"),
                              QString::fromUtf8("Abmessungen: 640 × 480 (0,31 MP)"),
                              QString::fromUtf8("Ort: 43,467448° N, 11,885127° O")}));
        auto* map = sheet.findChild<QPushButton*>(QStringLiteral("showOnMap"));
        // The button's text carries the & of its shortcut; the name for assistive tools must be
        // free of it, so the two are compared separately.
        QCOMPARE(map->text(), QStringLiteral("Auf &Karte zeigen"));
        QCOMPARE(map->accessibleName(), QStringLiteral("Auf Karte zeigen"));
        QCOMPARE(sheet.findChild<QPushButton*>(QStringLiteral("editMetadata"))->text(),
                 QStringLiteral("Exif/Iptc &bearbeiten"));
        auto* filter = sheet.findChild<QLineEdit*>(QStringLiteral("filter"));
        QCOMPARE(filter->placeholderText(), QStringLiteral("Nach Name oder Wert filtern"));
        QStringList copyMenu;
        // The entries are read from the list's own actions, in menu order, without opening the
        // menu.
        for (QAction* action : tree->actions())
            copyMenu << action->text();
        QCOMPARE(copyMenu, (QStringList{QStringLiteral("&Wert kopieren"), QStringLiteral("&Name und Wert kopieren"),
                                        QStringLiteral("&Alles kopieren")}));
        // A family's tab keeps the registry's title; the File family's own labels and sizes are German.
        QVERIFY(sheet.Page().SelectFamilyTab(QStringLiteral("File")));
        // The rows sit below the first group, hence the parent index. The kB here are 1024 bytes:
        // 161,713 / 1024 = 157.92, shown as 157,9, while the full count gets the German point
        // between thousands.
        QVERIFY(ShownRows(model, model.index(0, 0)).contains(QString::fromUtf8("Dateigröße: 157,9 kB (161.713 Byte)")));
    }

    void editorShowsItsPagesLabelsAndButtonsInGerman()
    {
        PhotoCopy photo("cameras/Canon_40D.jpg");
        const CTavMetadataPtr working = WorkingCopy(*photo.Open());
        CEditMetadataPropertyDlg editor(*working);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Eigenschaften bearbeiten"));
        auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("editorPages"));
        QVERIFY(tabs);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // The order matters as well as the wording: the page numbers 0, 1 and 2 used below rely on
        // it.
        QCOMPARE(titles, (QStringList{QStringLiteral("Exif allgemein"), QStringLiteral("Exif-GPS"),
                                      QStringLiteral("Beschreibung")}));
        const QStringList general = LabelTexts(tabs->widget(0));
        // The & is part of the comparison, so a shortcut moved to another letter fails too. The
        // label is passed as the message because the loop would not tell which one was missing.
        for (const char* label : {"Kamera&modell", "&Urheber", "&Aufnahmedatum", "Di&gitalisierungsdatum"})
            QVERIFY2(general.contains(QString::fromUtf8(label)), label);
        const QStringList gps = LabelTexts(tabs->widget(1));
        for (const char* label : {"&Breitengrad", "&Längengrad", "&Höhe", "GPS-&Uhrzeit"})
            QVERIFY2(gps.contains(QString::fromUtf8(label)), label);
        // "&Urheber" stands on the first page and on this one, which is why the labels are
        // gathered page by page.
        const QStringList description = LabelTexts(tabs->widget(2));
        for (const char* label : {"&Titel", "&Stichwörter", "&Urheber", "Bundes&land/Kanton", "Be&wertung"})
            QVERIFY2(description.contains(QString::fromUtf8(label)), label);
        // The tool buttons are looked up by their German names, built from the field's label
        // without its & and the action.
        QVERIFY(FindNamed<QToolButton>(tabs->widget(0), QStringLiteral("Aufnahmedatum bearbeiten")));
        QVERIFY(FindNamed<QToolButton>(tabs->widget(0), QStringLiteral("Kameramodell zurücksetzen")));
        auto* buttons = editor.findChild<QDialogButtonBox*>();
        // Qt or the desktop's style may put a shortcut mark into standard buttons, so it is taken
        // out before comparing.
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text().remove(u'&'), QStringLiteral("OK"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
        // A page is painted only while it is the current one, so it is brought to the front before
        // its picture is taken.
        tabs->setCurrentIndex(1);
        SaveScreenshot(editor, "editor-de-gps");
        tabs->setCurrentIndex(2);
        SaveScreenshot(editor, "editor-de-description");
    }

    void everyPageOfTheEditorHasEachShortcutLetterOnce()
    {
        PhotoCopy photo("cameras/Canon_40D.jpg");
        const CTavMetadataPtr working = WorkingCopy(*photo.Open());
        CEditMetadataPropertyDlg editor(*working);
        auto* tabs = editor.findChild<QTabWidget*>(QStringLiteral("editorPages"));
        // The dialog's buttons are visible beside every page, so their letters compete with those
        // of each page and are added to each list. Two pages may share a letter, as they are never
        // shown together.
        const QList<QWidget*> buttons = editor.findChild<QDialogButtonBox*>()->findChildren<QWidget*>();
        for (int i = 0; i < tabs->count(); ++i) {
            const QStringList letters = Accelerators(tabs->widget(i)->findChildren<QWidget*>() + buttons);
            // Without a minimum, a page on which no shortcut was found would pass the next check
            // with 0 equal to 0.
            QVERIFY(letters.size() >= 7);
            // A set drops repeats: "m", "u", "m" would be three letters in the list and two in the
            // set.
            QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
        }
    }

    void dateAndCoordinateDialogsSpeakGerman()
    {
        CEditDateTimeDlg date;
        QCOMPARE(date.windowTitle(), QStringLiteral("Datum und Uhrzeit bearbeiten"));
        QStringList radios;
        for (QRadioButton* radio : date.findChildren<QRadioButton*>())
            radios << radio->text();
        QVERIFY(radios.contains(QStringLiteral("Zur bisherigen Zeit addieren (Tage / hh:mm:ss)")));
        // The day count is named in two languages: its accessible name is this German text, while
        // its object name stays "Days to subtract".
        QVERIFY(FindNamed<QWidget>(&date, QStringLiteral("Abzuziehende Tage")));
        SaveScreenshot(date, "date-dialog-de");
        CEditGpsCoordDlg coordinate(CoordinateAxis::Latitude);
        QCOMPARE(coordinate.windowTitle(), QStringLiteral("Koordinaten bearbeiten"));
        QVERIFY(FindNamed<QWidget>(&coordinate, QStringLiteral("Dezimalgrad")));
        QStringList buttons;
        for (QPushButton* button : coordinate.findChildren<QPushButton*>())
            buttons << button->text().remove(u'&');
        // Only these two buttons are required; the joined list of those found is printed when one
        // is missing.
        QVERIFY2(buttons.contains(QStringLiteral("Einfügen")) && buttons.contains(QStringLiteral("Abbrechen")),
                 qPrintable(buttons.join(u',')));
        SaveScreenshot(coordinate, "coordinates-de");
    }

    void packagedMenusNameEachEntryInEnglishAndInGerman()
    {
        const QByteArray exportMenu = PackagedFile("kio/servicemenus/tagrove-export.desktop");
        // The line break in front ties the key to the start of a line, and the single string
        // demands that the German entry follows the English one directly.
        QVERIFY(exportMenu.contains("\nX-KDE-Submenu=Export Exif/Iptc Info\nX-KDE-Submenu[de]=Exif/Iptc-Info exportieren\n"));
        // "XML" reads the same in German, so Icon follows at once with no Name[de] between.
        QVERIFY(exportMenu.contains("\nName=XML\nIcon="));
        QVERIFY(PackagedFile("kio/servicemenus/tagrove-clear.desktop")
                    .contains("\nName=Clear Exif/Iptc/Xmp Info\nName[de]=Exif/Iptc/Xmp-Info entfernen\n"));
        const QByteArray entry = PackagedFile("applications/tagrove-properties.desktop");
        QVERIFY(entry.contains("\nName=Tagrove Free Properties\nName[de]=Tagrove Free \u2013 Eigenschaften\n"));
        QVERIFY(entry.contains("\nComment[de]=Metadaten eines Fotos anzeigen und bearbeiten\n"));
    }

    void registrationNamesTheMenusInTheLanguageOfTheUser()
    {
        // These actions carry one text per entry, in the language of the running program, unlike
        // the desktop files above that hold both.
        const QString actions = BuildThunarActions("/usr/bin/tagrove-desktop");
        QVERIFY(actions.contains(QStringLiteral("<name>Exif/Iptc/Xmp-Info entfernen</name>")));
        // U+2215 looks like a slash but does not separate anything. In the Nautilus script path
        // below, a plain "/" would split the submenu's name into two folders.
        QVERIFY(actions.contains(QString::fromUtf8("<submenu>Exif\u2215Iptc-Info importieren</submenu>")));
        std::map<QString, QByteArray> files;
        for (const InstalledFile& file : BuildInstalledFiles("/usr/bin/tagrove-desktop", QStringLiteral("/share"), true, true))
            files[file.path] = file.content;
        // Here the folder and file names are the menu, so the translated text is part of the path
        // itself.
        QVERIFY(files.contains(QString::fromUtf8("/share/nautilus/scripts/Tagrove/Exif\u2215Iptc-Info exportieren/XML")));
        // The operator adds an empty entry for a path that is not there, so a missing file makes
        // contains() fail. The name is file content here and can keep its plain slash.
        QVERIFY(files[QStringLiteral("/share/nemo/actions/tagrove-export-xml.nemo_action")].contains(
            "\nName=Exif/Iptc-Info exportieren: XML\n"));
        // The file names stay English, so that unregistering in another language finds them.
        QVERIFY(files[QStringLiteral("/share/kio/servicemenus/tagrove-export.desktop")].contains(
            "\nX-KDE-Submenu[de]=Exif/Iptc-Info exportieren\n"));
    }
};

// Creates the QApplication before the first test runs; initTestCase needs it both for the locale
// and for installing the translations.
QTEST_MAIN(TranslationsTest)
#include "TranslationsTest.moc"
