// The "Description" page: each field typed once reaches the EXIF, IPTC and XMP forms of the saved photo.
#include "EditorTestSupport.h"

#include "ui/editor/EditMetaDlgPage.h"
#include "ui/editor/EditMetadataPropertyDlg.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace TAVLib;
using namespace EditorTests;

namespace {

// EXIF, IPTC and XMP in each photo, so every form is there to be kept in step.
const char* const kSample = "xmp-iptc/BlueSquare.jpg";

// The editor over a photo copy, turned to the Description page.
struct DescriptionPage {
    // Kept on the heap, because SaveAndReopen passes the same copy, with its temporary folder, on
    // to the next page.
    explicit DescriptionPage(const char* sample) : DescriptionPage(std::make_unique<PhotoCopy>(sample)) {}
    // The fields are initialised in the order they are declared, not in the order written here:
    // the image is opened from the photo, the working copy is taken from the image, and the dialog
    // edits that copy. Reordering the fields would read one before it exists.
    explicit DescriptionPage(std::unique_ptr<PhotoCopy> copy)
        : photo(std::move(copy)), image(photo->Open()), working(WorkingCopy(*image)), dialog(*working)
    {
        // Finds the page by its text, so a change in tab order does not break the other tests. The
        // page has to be the current one because Control searches just the tab that is showing.
        for (int tab = 0; tab < dialog.Tabs()->count(); ++tab) {
            if (dialog.Tabs()->tabText(tab) == QLatin1String("Description"))
                dialog.Tabs()->setCurrentIndex(tab);
        }
    }
    template <class T>
    T* Control(const QString& name)
    {
        T* control = FindNamed<T>(dialog.Tabs()->currentWidget(), name);
        // Ends the whole program instead of failing one test, so callers may use the returned
        // pointer without a null check.
        if (!control)
            qFatal("no control named %s", qPrintable(name));
        return control;
    }
    // OK, then the viewer's write-back; the page opened again over the saved photo.
    std::unique_ptr<DescriptionPage> SaveAndReopen()
    {
        // accept() can refuse and leave the dialog open, which the result shows. After it
        // succeeds, the edits are in the working copy, and SaveEdits merges them into an image
        // loaded afresh from the file.
        dialog.accept();
        if (dialog.result() != QDialog::Accepted)
            qFatal("OK was refused");
        photo->SaveEdits(*working);
        // Moves the photo out, so this page can be saved once only and its photo is null
        // afterwards. Tests must go on with the returned page: reopened->photo, not page.photo.
        return std::make_unique<DescriptionPage>(std::move(photo));
    }

    // Declaration order matters here, for the constructor builds each field from the one above.
    // Destruction runs the other way, so the dialog goes before the working copy it was given.
    std::unique_ptr<PhotoCopy> photo;
    CTavImagePtr image;
    CTavMetadataPtr working;
    CEditMetadataPropertyDlg dialog;
};

// Types as a person does, key by key with Return between lines (keyClicks takes Latin-1 only).
void Type(QWidget* control, const QString& text)
{
    // Goes by UTF-16 unit, which suits "ë" and "東" since each is a single QChar. A character that
    // takes a surrogate pair would arrive as two key events.
    for (const QChar character : text) {
        if (character == QLatin1Char('\n'))
            QTest::keyClick(control, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Empties the field with the Delete key and then types, so the widget sees what a user would do.
// With an empty text it just clears the field.
void Retype(QPlainTextEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    Type(edit, text);
}

// What ExifTool reads from the photo, tag by tag ("IPTC:Keywords"); a list as its items.
QMap<QString, QStringList> ExiftoolRead(const PhotoCopy& photo, const QStringList& tags)
{
    // The -G1 option puts the specific group before each tag, such as IFD0 or XMP-dc, and those
    // names are the keys of the returned map. Loading the MWG module makes MWG:Creator available.
    QStringList args{QStringLiteral("-j"), QStringLiteral("-G1"), QStringLiteral("-use"), QStringLiteral("MWG")};
    for (const QString& tag : tags)
        args << QStringLiteral("-") + tag;
    // waitForFinished also returns false when the program could not be started, so a machine
    // without exiftool stops here and not at a puzzling comparison later.
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), args << QString::fromStdString(photo.Path()));
    if (!exiftool.waitForFinished())
        qFatal("exiftool did not run");
    // The JSON is an array with one object for each file, and one file was asked for. A tag the
    // photo lacks has no key in it, so value() on the returned map gives an empty list.
    const QJsonObject read = QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
    QMap<QString, QStringList> values;
    for (auto it = read.begin(); it != read.end(); ++it) {
        // A list with one item is printed as a plain value, and a rating as a number. Wrapping
        // both in an array makes them comparable: 4 becomes {"4"}, and a lone keyword becomes a
        // list of one.
        const QJsonArray items = it.value().isArray() ? it.value().toArray() : QJsonArray{it.value()};
        for (const QJsonValue& item : items)
            values[it.key()] << item.toVariant().toString();
    }
    return values;
}

} // namespace

class EditMetaDescriptionDlgPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTagRegistry(); }

    void theThirdPageShowsTheItemsAsReadWithEveryControlNamedByItsLabel()
    {
        DescriptionPage page(kSample);
        // Tabs count from zero, so 2 is the third page. This is the one place where the position
        // is fixed.
        QCOMPARE(page.dialog.Tabs()->tabText(2), QStringLiteral("Description"));
        QCOMPARE(page.Control<QLineEdit>("Title")->text(), QStringLiteral("Blue Square Test File - .jpg"));
        QVERIFY(page.Control<QPlainTextEdit>("Description")->toPlainText().startsWith("XMPFiles BlueSquare test file"));
        QCOMPARE(page.Control<QPlainTextEdit>("Keywords")->toPlainText(),
                 QStringLiteral("XMP\nBlue Square\ntest file\nPhotoshop\n.jpg"));
        // Compares the text and not the value, because the lowest value of the box is shown as
        // "(none)".
        QCOMPARE(page.Control<QSpinBox>("Rating")->text(), QStringLiteral("(none)"));
        // The sample has no value for these, so the fields start empty. Their Revert buttons are
        // disabled because nothing differs yet from what was read.
        for (const char* name : {"Creator", "Copyright", "Sublocation", "City", "State/Province", "Country"}) {
            QVERIFY2(page.Control<QLineEdit>(name)->text().isEmpty(), name);
            QVERIFY2(!page.Control<QToolButton>(QStringLiteral("Revert ") + name)->isEnabled(), name);
        }

        // One stray character is enough to enable Revert. Clicking it must bring back all five
        // lines and disable the button again.
        Type(page.Control<QPlainTextEdit>("Keywords"), QStringLiteral("x"));
        auto* revert = page.Control<QToolButton>("Revert Keywords");
        QVERIFY(revert->isEnabled());
        revert->click();
        QCOMPARE(page.Control<QPlainTextEdit>("Keywords")->toPlainText(),
                 QStringLiteral("XMP\nBlue Square\ntest file\nPhotoshop\n.jpg"));
        QVERIFY(!revert->isEnabled());
    }

    void everyTypedFieldReachesItsExifIptcAndXmpForms_data()
    {
        // The same typing is checked in three containers, since each stores its metadata in its
        // own way. Each row runs the test below with a fresh copy.
        QTest::addColumn<QString>("sample");
        QTest::newRow("jpeg") << QString::fromUtf8(kSample);
        QTest::newRow("tiff") << QStringLiteral("formats/Reagan.tiff");
        QTest::newRow("png") << QStringLiteral("formats/exiv2-bug922.png");
    }

    void everyTypedFieldReachesItsExifIptcAndXmpForms()
    {
        QFETCH(QString, sample);
        DescriptionPage page(qPrintable(sample));
        const std::pair<const char*, const char*> typed[] = {
            {"Title", "Evening"},       {"Creator", "Ann Other"},       {"Copyright", "© 2026 Ann Other"},
            {"Sublocation", "Port-Miou"}, {"City", "Cassis"}, {"State/Province", "Provence"}, {"Country", "France"}};
        // The selection makes the first key replace the old text. Without it "Evening" would be
        // added to the title the JPEG sample already has.
        for (const auto& [name, text] : typed) {
            auto* edit = page.Control<QLineEdit>(name);
            edit->selectAll();
            Type(edit, QString::fromUtf8(text));
        }
        Retype(page.Control<QPlainTextEdit>("Description"), QStringLiteral("Calanque at dusk\nseen from the cliff"));
        Retype(page.Control<QPlainTextEdit>("Keywords"), QStringLiteral("sea\nZoë"));
        page.Control<QSpinBox>("Rating")->setValue(4);
        // Taken for one row only, as the other rows would write a picture of the same name, and
        // taken before saving, while the typed text is on screen.
        if (sample == QLatin1String(kSample))
            SaveScreenshot(page.dialog, "editor-description");
        const auto reopened = page.SaveAndReopen();

        // The map serves twice: its keys are the tags asked of ExifTool, and its values are the
        // answer wanted. Comparing whole maps makes one missing form fail the test. The line break
        // in the description and the "ë" and "©" show that neither is lost in a form.
        const QMap<QString, QStringList> expected{
            {"IFD0:ImageDescription", {"Calanque at dusk\nseen from the cliff"}},
            {"IPTC:Caption-Abstract", {"Calanque at dusk\nseen from the cliff"}},
            {"XMP-dc:Description", {"Calanque at dusk\nseen from the cliff"}},
            {"IPTC:ObjectName", {"Evening"}},
            {"XMP-dc:Title", {"Evening"}},
            {"IPTC:Keywords", {"sea", "Zoë"}},
            {"XMP-dc:Subject", {"sea", "Zoë"}},
            {"IFD0:Artist", {"Ann Other"}},
            {"IPTC:By-line", {"Ann Other"}},
            {"XMP-dc:Creator", {"Ann Other"}},
            {"IFD0:Copyright", {"© 2026 Ann Other"}},
            {"IPTC:CopyrightNotice", {"© 2026 Ann Other"}},
            {"XMP-dc:Rights", {"© 2026 Ann Other"}},
            {"IPTC:Sub-location", {"Port-Miou"}},
            {"XMP-iptcCore:Location", {"Port-Miou"}},
            {"IPTC:City", {"Cassis"}},
            {"XMP-photoshop:City", {"Cassis"}},
            {"IPTC:Province-State", {"Provence"}},
            {"XMP-photoshop:State", {"Provence"}},
            {"IPTC:Country-PrimaryLocationName", {"France"}},
            {"XMP-photoshop:Country", {"France"}},
            {"XMP-xmp:Rating", {"4"}},
        };
        QMap<QString, QStringList> read = ExiftoolRead(*reopened->photo, expected.keys());
        // ExifTool adds the file's path under this key without being asked, and it differs on each
        // run.
        read.remove(QStringLiteral("SourceFile"));
        QCOMPARE(read, expected);
        // ExifTool has confirmed the file; this confirms that the page reads its own output back.
        QCOMPARE(reopened->Control<QLineEdit>("Copyright")->text(), QStringLiteral("© 2026 Ann Other"));
        QCOMPARE(reopened->Control<QSpinBox>("Rating")->value(), 4);
    }

    void keywordsTypedOnePerLineOrWithCommasKeepTheirOrder_data()
    {
        // The rows set the splitting rule. A single line is cut at its commas and trimmed, so
        // "beach, Zoë ,東京" gives three keywords. Once there is a Return, commas belong to the
        // keyword: "Smith, John\n東京\n\nbeach" also gives three, the blank line being dropped. A
        // trailing Return is enough to keep "Smith, John" whole.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("keywords");
        QTest::newRow("commas") << QStringLiteral("beach, Zoë ,東京") << QStringList{"beach", "Zoë", "東京"};
        QTest::newRow("lines keep commas") << QStringLiteral("Smith, John\n東京\n\nbeach")
                                           << QStringList{"Smith, John", "東京", "beach"};
        QTest::newRow("one keyword with a comma") << QStringLiteral("Smith, John\n") << QStringList{"Smith, John"};
        QTest::newRow("none") << QString() << QStringList{};
    }

    void keywordsTypedOnePerLineOrWithCommasKeepTheirOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, keywords);
        DescriptionPage page(kSample);
        Retype(page.Control<QPlainTextEdit>("Keywords"), typed);
        const auto reopened = page.SaveAndReopen();

        const QMap<QString, QStringList> read =
            ExiftoolRead(*reopened->photo, {"IPTC:Keywords", "XMP-dc:Subject"});
        // For the row without keywords both tags must be gone from the file; value() then returns
        // the empty list that the row expects.
        QCOMPARE(read.value("IPTC:Keywords"), keywords);
        QCOMPARE(read.value("XMP-dc:Subject"), keywords);
        // Opened again, the keywords read back as they were typed, one per line.
        Retype(reopened->Control<QPlainTextEdit>("Keywords"), reopened->Control<QPlainTextEdit>("Keywords")->toPlainText());
        // The lone "Smith, John" is the hard case: a single line with a comma is split, so the
        // text shown on reopening must keep the keyword whole when it is typed in again.
        const auto again = reopened->SaveAndReopen();
        QCOMPARE(ExiftoolRead(*again->photo, {"XMP-dc:Subject"}).value("XMP-dc:Subject"), keywords);
    }

    void anItemOnTheGeneralPageAndTheDescriptionPageShowsTheSameTextOnBoth_data()
    {
        // The two pages may label one item differently: "Artist" on the General page is "Creator"
        // on the Description page.
        QTest::addColumn<QString>("general");
        QTest::addColumn<QString>("description");
        QTest::newRow("creator") << QStringLiteral("Artist") << QStringLiteral("Creator");
        QTest::newRow("copyright") << QStringLiteral("Copyright") << QStringLiteral("Copyright");
        QTest::newRow("description") << QStringLiteral("Image Description") << QStringLiteral("Description");
    }

    void anItemOnTheGeneralPageAndTheDescriptionPageShowsTheSameTextOnBoth()
    {
        QFETCH(QString, general);
        QFETCH(QString, description);
        DescriptionPage page(kSample);
        // Takes the pages themselves, not the current tab, because both fields are needed at once
        // while one of them is hidden.
        QWidget* generalPage = page.dialog.Pages().front();
        QWidget* descriptionPage = page.dialog.Pages().back();
        auto* generalField = FindNamed<QLineEdit>(generalPage, general);
        QWidget* descriptionField = FindNamed<QPlainTextEdit>(descriptionPage, description);
        if (!descriptionField)
            descriptionField = FindNamed<QLineEdit>(descriptionPage, description);
        auto* generalRevert = FindNamed<QToolButton>(generalPage, QStringLiteral("Revert ") + general);
        auto* descriptionRevert = FindNamed<QToolButton>(descriptionPage, QStringLiteral("Revert ") + description);
        const auto textOf = [](QWidget* field) {
            auto* lines = qobject_cast<QPlainTextEdit*>(field);
            return lines ? lines->toPlainText() : qobject_cast<QLineEdit*>(field)->text();
        };
        const QString loaded = generalField->text();
        QCOMPARE(textOf(descriptionField), loaded);

        generalField->selectAll();
        Type(generalField, QStringLiteral("Ann Other"));
        QCOMPARE(textOf(descriptionField), QStringLiteral("Ann Other"));
        QVERIFY(descriptionRevert->isEnabled());

        // End puts the cursor after the mirrored text, so " Zoë" is appended to "Ann Other". This
        // tests the way back, from the Description page to the General one.
        descriptionField->setFocus();
        QTest::keyClick(descriptionField, Qt::Key_End);
        Type(descriptionField, QStringLiteral(" Zoë"));
        QCOMPARE(generalField->text(), QStringLiteral("Ann Other Zoë"));

        // Back to the text as read on both pages, so OK writes neither.
        generalRevert->click();
        QCOMPARE(textOf(descriptionField), loaded);
        QVERIFY(!descriptionRevert->isEnabled());
        QVERIFY(page.dialog.ValidateAndApply());
        // Walks all entries, not just the tested item, so a field that rewrites its tag without
        // having been touched fails here too.
        for (MetadataPosition at = page.working->GetFirst(); at; page.working->GetNext(at))
            QCOMPARE(page.working->GetEntry(at).status, EntryAsRead);
    }

    // The list joined as the EXIF form holds it: an item with the separator in quotes.
    void aCreatorHoldingTheSeparatorShowsQuotedAndStaysOnePerson()
    {
        // The path starts from the samples folder, hence the step up to reach the mwg photos.
        DescriptionPage page("../mwg/exif.jpg");
        auto* creator = page.Control<QLineEdit>("Creator");
        // Holds three people: Smith; Jane, then Doe, John, then "Quoted" Name. A semicolon inside
        // a name calls for quotes, a comma does not, and a quote within quotes is doubled.
        QCOMPARE(creator->text(), QStringLiteral("\"Smith; Jane\"; Doe, John; \"\"\"Quoted\"\" Name\""));
        creator->selectAll();
        Type(creator, QStringLiteral("\"Roe; Richard\"; Ann"));
        const auto reopened = page.SaveAndReopen();
        const QMap<QString, QStringList> read =
            ExiftoolRead(*reopened->photo, {"MWG:Creator", "IFD0:Artist", "XMP-dc:Creator", "IPTC:By-line"});
        // Cutting at each semicolon would give three names here; the quotes keep "Roe; Richard" as
        // one.
        QCOMPARE(read.value("MWG:Creator"), (QStringList{"Roe; Richard", "Ann"}));
        QCOMPARE(read.value("XMP-dc:Creator"), (QStringList{"Roe; Richard", "Ann"}));
        QCOMPARE(read.value("IPTC:By-line"), (QStringList{"Roe; Richard", "Ann"}));
        QCOMPARE(reopened->Control<QLineEdit>("Creator")->text(), QStringLiteral("\"Roe; Richard\"; Ann"));
    }

    void aPacketTheEngineCannotReadIsSaidOnThePage()
    {
        DescriptionPage page("../mwg/broken-xmp.jpg");
        // The label is created only for a packet that cannot be read, so the readable photo below
        // must have none, not even a hidden one.
        const auto* note = page.dialog.Tabs()->currentWidget()->findChild<QLabel*>(QStringLiteral("xmpProblem"));
        QVERIFY(note && note->isVisibleTo(page.dialog.Tabs()->currentWidget()));
        QVERIFY2(note->text().contains(QStringLiteral("Duplicate property")), qPrintable(note->text()));
        DescriptionPage readable(kSample);
        QVERIFY(!readable.dialog.Tabs()->currentWidget()->findChild<QLabel*>(QStringLiteral("xmpProblem")));
    }

    void theRatingStaysWithinZeroToFiveStarsAndNoneRemovesIt()
    {
        DescriptionPage page(kSample);
        auto* rating = page.Control<QSpinBox>("Rating");
        // Two limits are tested: a typed 9 is refused and leaves "(none)", while setValue(7) is
        // clamped to 5.
        rating->selectAll();
        QTest::keyClicks(rating, QStringLiteral("9"));
        QCOMPARE(rating->text(), QStringLiteral("(none)"));
        rating->setValue(7);
        QCOMPARE(rating->value(), 5);
        auto reopened = page.SaveAndReopen();
        QCOMPARE(ExiftoolRead(*reopened->photo, {"XMP-xmp:Rating"}).value("XMP-xmp:Rating"), QStringList{"5"});

        // The minimum stands for "no rating", which differs from a rating of zero stars: saving it
        // has to remove the tag, so the check below is for the key's absence.
        reopened->Control<QSpinBox>("Rating")->setValue(reopened->Control<QSpinBox>("Rating")->minimum());
        reopened = reopened->SaveAndReopen();
        QVERIFY(!ExiftoolRead(*reopened->photo, {"XMP-xmp:Rating"}).contains("XMP-xmp:Rating"));
        QCOMPARE(reopened->Control<QSpinBox>("Rating")->text(), QStringLiteral("(none)"));
    }
};

QTEST_MAIN(EditMetaDescriptionDlgPageTest)
#include "EditMetaDescriptionDlgPageTest.moc"
