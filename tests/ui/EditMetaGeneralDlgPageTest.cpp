// The "Exif General" page in the editor, and the "Edit Date and Time" dialog behind its date buttons.
#include "EditorTestSupport.h"

#include "core/TavVarDate.h"
#include "registry/TagsRegistry.h"
#include "ui/editor/DayCountEdit.h"
#include "ui/editor/EditDateTimeDlg.h"
#include "ui/editor/EditMetaDlgPage.h"
#include "ui/editor/EditMetadataPropertyDlg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>

using namespace TAVLib;
using namespace EditorTests;

namespace {

// These strings are accessible names as well as captions: Edit() and Revert() look controls up by
// them, and the failure messages print them.
const char* const kTextRows[] = {"Camera Model", "Camera Manufacturer", "Artist", "Copyright", "Image Description",
                                 "Comment"};
// Date rows differ from text rows in having a read-only field and a third control, the button
// found as "Edit " plus the row name.
const char* const kDateRows[] = {"Date Time", "Date Time Original", "Date Time Digitized"};

// Parses any text the date value accepts, so it serves for stored dates such as "2010:05:01
// 12:00:00" and for shifts such as "+ 2 / 03:04:05". Text that does not parse ends the whole run
// through qFatal, because a typo in a test's own data is not a result worth reporting.
CTavVarPtr ExifDate(std::string_view text)
{
    auto value = MakeTav<CTavVarExifDateTime>();
    if (!value->SetText(text, 0))
        qFatal("not a date: %s", std::string(text).c_str());
    return value;
}

// Gives an empty string both for a null value and for a value that yields no data, so a comparison
// with a real date fails instead of crashing.
std::string ExifText(const CTavVarPtr& value)
{
    // The buffer is zeroed and one byte longer than the raw form, so the text is terminated
    // whatever GetData writes within kRawLength.
    char raw[CTavVarExifDateTime::kRawLength + 1] = {};
    return value && value->GetData(raw, sizeof raw, TavLittleEndian) ? std::string(raw) : std::string();
}

// The real editor over a photo copy, with its date dialogs driven by a test's hand instead of a person's.
struct GeneralPage {
    // The initialisers depend on each other from left to right: the image is opened from the photo
    // copy, the working metadata is taken from the image, and the dialog edits that working
    // metadata.
    explicit GeneralPage(const char* sample)
        : photo(sample), image(photo.Open()), working(WorkingCopy(*image)), dialog(*working)
    {
        // Replaces the modal run of a date dialog, which would otherwise wait for a person. The
        // lambda captures this, so the runner is only good while this object stays where it was
        // built.
        page()->SetDialogRunner([this](QDialog& shown) {
            // A cast to a reference throws if the page ever shows some other dialog, so a wrong
            // dialog cannot pass for a cancelled one.
            auto& dates = dynamic_cast<CEditDateTimeDlg&>(shown);
            // onDateDialog must be set before anything opens a date dialog, since calling an empty
            // std::function throws. A false answer stands for Cancel, and the dialog's accept() is
            // then not called.
            if (!onDateDialog(dates))
                return int(QDialog::Rejected);
            dates.accept();
            // The dialog's own result is returned, not a fixed Accepted, because accept() can
            // refuse the input, for example a shift past the last year, and leave the result at
            // Rejected.
            return dates.result();
        });
    }
    // The general page is the first one, matching tab 0 of the editor.
    CEditMetaDlgPage* page() const { return dialog.Pages().front(); }
    // Finds a control of the editor by type and name. A missing control aborts the run, so callers
    // can use the pointer without a null check.
    template <class T>
    T* Control(const QString& name)
    {
        T* control = FindNamed<T>(&dialog, name);
        if (!control)
            qFatal("no control named %s", qPrintable(name));
        return control;
    }
    QLineEdit* Edit(const QString& name) { return Control<QLineEdit>(name); }
    QToolButton* Revert(const QString& name) { return Control<QToolButton>("Revert " + name); }
    // Presses the row's date button; the handler sets the dialog up and says whether to press OK.
    void EditDate(const QString& row, std::function<bool(CEditDateTimeDlg&)> handler)
    {
        // The handler has to be stored first: click() emits its signal at once, so the runner
        // calls the handler before click() returns. It stays set afterwards and would serve a
        // later dialog too.
        onDateDialog = std::move(handler);
        Control<QToolButton>("Edit " + row)->click();
    }
    // What the exiv2 program reads from the saved copy.
    std::string Saved(const char* key) { return photo.ExivValue(key).toStdString(); }

    // Members are built in this order and destroyed in reverse, so the dialog goes before the
    // metadata it refers to. Moving a declaration would change the order of the constructor's
    // initialisers.
    PhotoCopy photo;
    CTavImagePtr image;
    CTavMetadataPtr working;
    CEditMetadataPropertyDlg dialog;
    std::function<bool(CEditDateTimeDlg&)> onDateDialog;
};

// Formats a date with the library's own date and time form, so the expected preview text follows
// the machine's settings instead of a fixed pattern.
QString LocaleText(const CTavDateTime& date) { return QString::fromStdString(date.Format(TavDateForm::DateTime)); }

// Tells whether a label with these words would be seen. It asks isHidden() because isVisible() is
// false for every child of a window that is not on screen, while isHidden() is true only for a
// label that was itself hidden.
bool ShowsNote(QWidget& dialog, const char* words)
{
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().contains(QString::fromUtf8(words)) && !label->isHidden())
            return true;
    }
    return false;
}

// Replaces the whole text of a field. With an empty field the selection and the Delete key do
// nothing, so the result is exactly the given text either way.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->insert(text);
}

// The datum's raw bytes as the file holds them, through the exiv2 program's hex dump.
QByteArray ExivBytes(const PhotoCopy& photo, const char* key)
{
    QProcess exiv2;
    // -Ph asks for the hex dump and -K limits it to one key. If the program cannot start, there is
    // no output and the function returns an empty array, which fails the caller's checks.
    exiv2.start(QStringLiteral("exiv2"), {QStringLiteral("-Ph"), QStringLiteral("-K"), QString::fromUtf8(key),
                                          QString::fromStdString(photo.Path())});
    exiv2.waitForFinished();
    QByteArray bytes;
    // Lines of "  0000  55 4e 49 ...  UNI..."
    for (const QByteArray& line : exiv2.readAllStandardOutput().split('\n')) {
        // simplified() folds the double spaces, so word 0 is the offset and the bytes start at
        // word 1. The loop ends at the first word that is not two characters long, which is where
        // the text column begins: "0000 55 4e 49 UNI..." adds 55, 4e and 49.
        const QList<QByteArray> words = line.simplified().split(' ');
        for (qsizetype i = 1; i < words.size() && words[i].size() == 2; ++i)
            bytes += QByteArray::fromHex(words[i]);
    }
    return bytes;
}

// Reads the byte order mark of the TIFF header inside the EXIF block. False means little-endian,
// but also a file that cannot be opened or has no EXIF marker in the part that was read.
bool FileByteOrderIsBig(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 64 KiB are enough for the samples here, whose EXIF block stands near the start of
    // the file.
    const QByteArray head = file.read(65536);
    const qsizetype exif = head.indexOf(QByteArrayLiteral("Exif\0\0"));
    // The marker is six bytes long, four letters and two zeros, and the order mark follows
    // directly: "MM" for big-endian, "II" for little-endian. QByteArrayLiteral keeps the zeros,
    // which a plain C string search would stop at.
    return exif >= 0 && head.mid(exif + 6, 2) == "MM";
}

// -s3 prints the bare value without the tag name, and trimmed() removes the line end after it. The
// output is forced to UTF-8 so that it can be decoded the same way on any system.
QString ExiftoolValue(const QString& exiftool, const PhotoCopy& photo, const char* tag)
{
    QProcess process;
    process.start(exiftool, {QStringLiteral("-s3"), QStringLiteral("-charset"), QStringLiteral("utf8"),
                             QStringLiteral("-") + QString::fromLatin1(tag), QString::fromStdString(photo.Path())});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Puts the dialog into Add mode with a span of 1 day and 01:00:00. It returns true so that a
// handler can pass the answer straight on as "press OK"; a handler that wants to cancel ignores it
// and returns false.
bool AddOneDayAndAnHour(CEditDateTimeDlg& dates)
{
    dates.SetMode(CEditDateTimeDlg::Add);
    dates.DayCount(CEditDateTimeDlg::Add)->SetDays(1);
    dates.TimePicker(CEditDateTimeDlg::Add)->setTime(QTime(1, 0, 0));
    return true;
}

} // namespace

// Drives the page through its real controls and then reads the saved copy back. Each test builds
// its own photo copy and editor, so no edit carries over and the tests can run in any order.
class EditMetaGeneralDlgPageTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The registry has to be in place by then,
    // because tests look tag ids up through GetTagRegistry().
    void initTestCase() { UseTagRegistry(); }

    void aPhotoWithoutExifShowsNineEmptyRowsWithoutRevert()
    {
        GeneralPage general("formats/exiv2-empty.jpg");
        QCOMPARE(general.dialog.Tabs()->tabText(0), QStringLiteral("Exif General"));
        for (const char* row : kTextRows) {
            QVERIFY2(general.Edit(row)->text().isEmpty(), row);
            QVERIFY2(!general.Revert(row)->isEnabled(), row);
        }
        for (const char* row : kDateRows) {
            QVERIFY2(general.Edit(row)->text().isEmpty() && general.Edit(row)->isReadOnly(), row);
            QVERIFY2(!general.Revert(row)->isEnabled(), row);
            // Control() already aborts when the button is missing, so reaching the check is what
            // proves that the button exists.
            QVERIFY2(general.Control<QToolButton>(QStringLiteral("Edit ") + row), row);
        }
    }

    void typingInArtistEnablesItsRevertWhichRestoresTheText()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        QTest::keyClicks(general.Edit("Artist"), QStringLiteral("A"));
        QVERIFY(general.Revert("Artist")->isEnabled());
        QVERIFY(!general.Revert("Copyright")->isEnabled());
        general.Revert("Artist")->click();
        // The sample has no artist, so the restored text is empty; QCOMPARE treats a null and an
        // empty QString as equal.
        QCOMPARE(general.Edit("Artist")->text(), QString());
        QVERIFY(!general.Revert("Artist")->isEnabled());
    }

    void typedTextsAreSavedAndAClearedModelIsRemoved()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        const std::pair<const char*, const char*> edits[] = {
            {"Artist", "Ann Smith"}, {"Copyright", "(c) 2026 Ann Smith"}, {"Image Description", "Harbour at dawn"}};
        for (const auto& [row, text] : edits)
            QTest::keyClicks(general.Edit(row), QString::fromUtf8(text));
        QTest::keyClicks(general.Edit("Comment"), QStringLiteral("Shot from the pier"));
        general.Edit("Camera Model")->selectAll();
        // Clearing the text is the request to remove the tag. The test later expects the Model tag
        // to be gone, not stored as an empty string, and Make, which nobody touched, to be still
        // there.
        QTest::keyClick(general.Edit("Camera Model"), Qt::Key_Delete);
        general.dialog.accept();
        QCOMPARE(general.dialog.result(), int(QDialog::Accepted));

        // accept() moves the page's edits into the working metadata, and only SaveEdits writes
        // that metadata to the photo copy. Reading the file before this step would show the old
        // values.
        general.photo.SaveEdits(*general.working);
        QCOMPARE(general.photo.TagText("/Exif/Image/Artist"), std::string("Ann Smith"));
        QCOMPARE(general.photo.TagText("/Exif/Image/Copyright"), std::string("(c) 2026 Ann Smith"));
        QCOMPARE(general.photo.TagText("/Exif/Image/Description"), std::string("Harbour at dawn"));
        QVERIFY(QString::fromStdString(general.photo.TagText("/Exif/Photo/UserComment")).contains("Shot from the pier"));
        QVERIFY(!general.photo.HasTag("/Exif/Image/Model"));
        QCOMPARE(general.photo.TagText("/Exif/Image/Make"), std::string("Canon"));
    }

    void addingADayAndAnHourShiftsOnlyThatDateInTheSavedFile()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        general.EditDate("Date Time Original", [](CEditDateTimeDlg& dates) {
            AddOneDayAndAnHour(dates);
            SaveScreenshot(dates, "date-dialog-add");
            return true;
        });
        // The row shows the pending shift itself, not the date it leads to. The shift is applied
        // to the stored date later: 2008:05:30 15:56:01 plus 1 day and 1 hour is saved as
        // 2008:05:31 16:56:01.
        QCOMPARE(general.Edit("Date Time Original")->text(), QStringLiteral("+ 1 / 01:00:00"));
        SaveScreenshot(general.dialog, "editor-exif-general");
        QVERIFY(general.Revert("Date Time Original")->isEnabled());
        QVERIFY(!general.Revert("Date Time")->isEnabled());
        general.dialog.accept();
        QCOMPARE(general.dialog.result(), int(QDialog::Accepted));

        general.photo.SaveEdits(*general.working);
        QCOMPARE(general.Saved("Exif.Photo.DateTimeOriginal"), std::string("2008:05:31 16:56:01"));
        QCOMPARE(general.Saved("Exif.Image.DateTime"), std::string("2008:07:31 10:38:11"));
        QCOMPARE(general.Saved("Exif.Photo.DateTimeDigitized"), std::string("2008:05:30 15:56:01"));
    }

    void aNewAbsoluteDateIsSavedAsSet()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        // The handler picks no mode and so relies on the dialog opening in SetNew for a row that
        // holds an absolute date.
        general.EditDate("Date Time", [](CEditDateTimeDlg& dates) {
            dates.DatePicker()->setDate(QDate(1999, 12, 31));
            dates.TimePicker(CEditDateTimeDlg::SetNew)->setTime(QTime(23, 59, 58));
            SaveScreenshot(dates, "date-dialog-set");
            return true;
        });
        general.dialog.accept();
        general.photo.SaveEdits(*general.working);
        QCOMPARE(general.Saved("Exif.Image.DateTime"), std::string("1999:12:31 23:59:58"));
    }

    void cancellingTheDateDialogChangesNothing()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        const QString before = general.Edit("Date Time")->text();
        // The fields are filled in before the cancel, so the test shows that values left in a
        // rejected dialog do not reach the row, its Revert button or the file.
        general.EditDate("Date Time", [](CEditDateTimeDlg& dates) {
            AddOneDayAndAnHour(dates);
            return false;
        });
        QCOMPARE(general.Edit("Date Time")->text(), before);
        QVERIFY(!general.Revert("Date Time")->isEnabled());
        general.dialog.accept();
        general.photo.SaveEdits(*general.working);
        QCOMPARE(general.Saved("Exif.Image.DateTime"), std::string("2008:07:31 10:38:11"));
    }

    void shiftingAllThreeDatesGivesEachTheSameSpanAndEachRevertsAlone()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        general.EditDate("Date Time Original", [](CEditDateTimeDlg& dates) {
            AddOneDayAndAnHour(dates);
            // The option has to come after the mode, since it is enabled only while a shift mode
            // is chosen.
            dates.ShiftAllOption()->setChecked(true);
            return true;
        });
        for (const char* row : kDateRows) {
            QCOMPARE(general.Edit(row)->text(), QStringLiteral("+ 1 / 01:00:00"));
            QVERIFY2(general.Revert(row)->isEnabled(), row);
        }
        // The shared shift is held by each row separately. Reverting this one keeps its stored
        // 2008:07:31 10:38:11, while the other two still move from 2008:05:30 15:56:01 to
        // 2008:05:31 16:56:01.
        general.Revert("Date Time")->click();
        QVERIFY(!general.Edit("Date Time")->text().startsWith('+'));
        QVERIFY(general.Revert("Date Time Digitized")->isEnabled());
        general.dialog.accept();

        general.photo.SaveEdits(*general.working);
        QCOMPARE(general.Saved("Exif.Image.DateTime"), std::string("2008:07:31 10:38:11"));
        QCOMPARE(general.Saved("Exif.Photo.DateTimeOriginal"), std::string("2008:05:31 16:56:01"));
        QCOMPARE(general.Saved("Exif.Photo.DateTimeDigitized"), std::string("2008:05:31 16:56:01"));
    }

    void withoutTheOptionAShiftLeavesTheOtherDatesAlone()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        // The state is noted in the handler and checked afterwards, because QVERIFY leaves a
        // function with a bare return, which does not compile in a handler that returns bool.
        bool optionOffAtFirst = false;
        general.EditDate("Date Time", [&optionOffAtFirst](CEditDateTimeDlg& dates) {
            optionOffAtFirst = !dates.ShiftAllOption()->isChecked();
            return AddOneDayAndAnHour(dates);
        });
        QVERIFY(optionOffAtFirst);
        QVERIFY(!general.Revert("Date Time Original")->isEnabled());
        QVERIFY(!general.Edit("Date Time Original")->text().startsWith('+'));
    }

    void theDatesOfARowWithoutAStoredDateCanOnlyBeSet()
    {
        GeneralPage general("formats/exiv2-empty.jpg");
        bool relativeModesOff = false;
        bool noteShown = false;
        QDate date;
        QTime time;
        // A shift needs a stored date to start from, so with none both relative modes must be off
        // and SetNew must be chosen. The handler only collects what it sees and then cancels.
        general.EditDate("Date Time Original", [&](CEditDateTimeDlg& dates) {
            relativeModesOff =
                !FindNamed<QRadioButton>(&dates, "Add to current time (days / hh:mm:ss)")->isEnabled() &&
                !FindNamed<QRadioButton>(&dates, "Subtract from current time (days / hh:mm:ss)")->isEnabled() &&
                dates.GetMode() == CEditDateTimeDlg::SetNew;
            noteShown = ShowsNote(dates, "holds no date");
            date = dates.DatePicker()->date();
            time = dates.TimePicker(CEditDateTimeDlg::SetNew)->time();
            return false;
        });
        QVERIFY(relativeModesOff);
        QVERIFY(noteShown);
        // Without any date in the photo the dialog proposes now, never the zero date of 1899.
        const QDateTime proposed(date, time);
        // Two minutes either way leave room for a slow run between opening the dialog and this
        // line. The absolute value is taken because the proposal normally lies slightly in the
        // past.
        QVERIFY2(qAbs(proposed.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(proposed.toString()));
    }

    void anEmptyDateRowProposesThePhotosOtherDate_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("proposedFrom");
        // Each case also pins which date is preferred, since the third date keeps its 2008 value.
        // With Original empty the proposal must come from Digitized and not from Date Time; with
        // Date Time empty it must come from Original and not from Digitized.
        QTest::newRow("Original empty") << "/Exif/Photo/DateTimeOriginal" << "/Exif/Photo/DateTimeDigitized";
        QTest::newRow("DateTime empty") << "/Exif/Image/DateTime" << "/Exif/Photo/DateTimeOriginal";
    }

    void anEmptyDateRowProposesThePhotosOtherDate()
    {
        QFETCH(QString, emptied);
        QFETCH(QString, proposedFrom);
        // GeneralPage is not used here because the metadata has to be changed before the dialog is
        // built on it.
        PhotoCopy photo("cameras/Canon_40D.jpg");
        const CTavImagePtr image = photo.Open();
        const CTavMetadataPtr working = WorkingCopy(*image);
        const CTagsRegistryServer& registry = *GetTagRegistry();
        // The other date differs from the one that is emptied, so the test sees which is proposed.
        QVERIFY(working->SetValue(registry.GetTagId(proposedFrom.toUtf8().constData()), ExifDate("2011:02:03 04:05:06")));
        // An empty pointer as the value leaves the row without a date.
        QVERIFY(working->SetValue(registry.GetTagId(emptied.toUtf8().constData()), {}));
        CEditMetadataPropertyDlg dialog(*working);
        QDateTime proposed;
        // This runner only records the proposal and rejects, so nothing is written back.
        dialog.Pages().front()->SetDialogRunner([&](QDialog& shown) {
            auto& dates = dynamic_cast<CEditDateTimeDlg&>(shown);
            proposed = QDateTime(dates.DatePicker()->date(), dates.TimePicker(CEditDateTimeDlg::SetNew)->time());
            return int(QDialog::Rejected);
        });
        // The button's row follows from the emptied tag: a path ending in "Original" belongs to
        // "Date Time Original", and the only other case is "Date Time".
        const QString row = emptied.endsWith("Original") ? QStringLiteral("Date Time Original") : QStringLiteral("Date Time");
        FindNamed<QToolButton>(&dialog, "Edit " + row)->click();
        QCOMPARE(proposed, QDateTime(QDate(2011, 2, 3), QTime(4, 5, 6)));
    }

    void enterSpaceOrF4OnADateOpensItsDialogInsteadOfOk_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("F4") << int(Qt::Key_F4);
    }

    void enterSpaceOrF4OnADateOpensItsDialogInsteadOfOk()
    {
        QFETCH(int, key);
        GeneralPage general("cameras/Canon_40D.jpg");
        general.dialog.show();
        general.dialog.activateWindow();
        // Focus and key handling depend on an active window, so the keys are sent only once the
        // window really is active.
        QVERIFY(QTest::qWaitForWindowActive(&general.dialog));
        int opened = 0;
        // The handler is set directly, not through EditDate(), because here the key and not the
        // button has to open the dialog.
        general.onDateDialog = [&opened](CEditDateTimeDlg&) {
            ++opened;
            return false;
        };
        general.Edit("Date Time")->setFocus();
        QTest::keyClick(general.Edit("Date Time"), Qt::Key(key));
        QCOMPARE(opened, 1);
        // Enter in a dialog normally presses its default button. The editor still being open shows
        // that the date field used the key up itself.
        QVERIFY(general.dialog.isVisible());
        // A text row keeps Enter for OK.
        general.Edit("Artist")->setFocus();
        QTest::keyClick(general.Edit("Artist"), Qt::Key_Return);
        QCOMPARE(opened, 1);
        QCOMPARE(general.dialog.result(), int(QDialog::Accepted));
    }

    void aTextLongerThanTheOldCutIsKeptWhole()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        // A QLineEdit holds at most 32767 characters unless told otherwise and setText() cuts the
        // rest, so 40000 characters survive only if the page raises that limit.
        const QString longText(40000, QLatin1Char('x'));
        general.Edit("Image Description")->setText(longText);
        QCOMPARE(general.Edit("Image Description")->text().size(), longText.size());
        general.dialog.accept();
        QCOMPARE(general.dialog.result(), int(QDialog::Accepted));
        std::string stored;
        // The length is checked in the working metadata after accept(), so this covers the way
        // from the field to the metadata and not the writing of the file.
        QVERIFY(general.working->GetValueText(GetTagRegistry()->GetTagId("/Exif/Image/Description"), stored));
        QCOMPARE(stored.size(), size_t(longText.size()));
    }

    void aNonAsciiCommentIsStoredAsUnicodeInTheFilesByteOrder_data()
    {
        QTest::addColumn<QString>("sample");
        // The two samples differ in the byte order of their EXIF block, and the encoded comment
        // has to follow it.
        QTest::newRow("little-endian EXIF") << "cameras/Canon_40D.jpg";
        QTest::newRow("big-endian EXIF") << "cameras/Nikon_D70.jpg";
    }

    void aNonAsciiCommentIsStoredAsUnicodeInTheFilesByteOrder()
    {
        QFETCH(QString, sample);
        const QByteArray samplePath = sample.toUtf8();
        GeneralPage general(samplePath.constData());
        const QString comment = QStringLiteral("Grüße aus Köln – 東京");
        Retype(general.Edit("Comment"), comment);
        general.dialog.accept();
        QCOMPARE(general.dialog.result(), int(QDialog::Accepted));
        general.photo.SaveEdits(*general.working);

        // exiv2 puts the character set in front of the comment, which shows that the text was
        // stored as Unicode and not squeezed into ASCII.
        QCOMPARE(general.photo.ExivValue("Exif.Photo.UserComment"), QStringLiteral("charset=Unicode ") + comment);
        const QByteArray raw = ExivBytes(general.photo, "Exif.Photo.UserComment");
        // A user comment starts with an eight-byte character code, here "UNICODE" and a zero, so
        // the text itself begins at byte 8.
        QVERIFY2(raw.startsWith(QByteArrayLiteral("UNICODE\0")), raw.toHex().constData());
        const bool bigEndian = FileByteOrderIsBig(general.photo.Path());
        // "G" as one UTF-16 unit in the file's order.
        QCOMPARE(raw.mid(8, 2), bigEndian ? QByteArrayLiteral("\0G") : QByteArrayLiteral("G\0"));
        // This cross-check by a second reader runs only where exiftool is installed; elsewhere the
        // test rests on the checks above.
        if (const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool")); !exiftool.isEmpty())
            QCOMPARE(ExiftoolValue(exiftool, general.photo, "UserComment"), comment);
    }

    void anAsciiCommentStaysAscii()
    {
        GeneralPage general("cameras/Canon_40D.jpg");
        Retype(general.Edit("Comment"), QStringLiteral("Plain words"));
        general.dialog.accept();
        general.photo.SaveEdits(*general.working);
        // Text that fits in ASCII must keep the ASCII character code, so the Unicode form is used
        // only when it is needed.
        QCOMPARE(general.photo.ExivValue("Exif.Photo.UserComment"), QStringLiteral("charset=Ascii Plain words"));
    }
};

// Tests the date dialog alone, without the editor. SetImageDate() supplies the stored date that
// shifts start from, and SetInitialValue() the value being edited; GetResultValue() is read after
// accept().
class EditDateTimeDlgTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTagRegistry(); }

    void anAbsoluteValueOpensInTheSetModeWithItsDateAndTime()
    {
        CEditDateTimeDlg dates;
        dates.SetInitialValue(ExifDate("2010:05:01 12:00:00"));
        QCOMPARE(dates.GetMode(), CEditDateTimeDlg::SetNew);
        QCOMPARE(dates.DatePicker()->date(), QDate(2010, 5, 1));
        QCOMPARE(dates.TimePicker(CEditDateTimeDlg::SetNew)->time(), QTime(12, 0));
        // The year must show all four digits, since a two-digit year would leave the century open.
        QVERIFY(dates.DatePicker()->displayFormat().contains("yyyy"));
    }

    void aModeCheckedWithoutAClickEnablesItsFieldsAndIsWhatOkReturns()
    {
        CEditDateTimeDlg dates;
        // The test's own reference to the date ends with this statement, so everything after it
        // relies on what the dialog kept during the call.
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        // What an assistive tool's action does: the radio is checked, nothing is clicked.
        FindNamed<QRadioButton>(&dates, "Add to current time (days / hh:mm:ss)")->setChecked(true);
        QVERIFY(dates.DayCount(CEditDateTimeDlg::Add)->isEnabled());
        QVERIFY(!dates.DatePicker()->isEnabled());
        dates.DayCount(CEditDateTimeDlg::Add)->SetDays(2);
        dates.accept();
        QCOMPARE(dates.result(), int(QDialog::Accepted));
        std::string text;
        QVERIFY(dates.GetResultValue()->GetText(text, 0));
        // The time was never touched, so it counts as 00:00:00 in the shift.
        QCOMPARE(text, std::string("+ 2 / 00:00:00"));
    }

    void theTabOrderFollowsEachModesRadioWithItsFields()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        // The control Tab moves to from a control (a picker's own line edit stands for the picker).
        const auto nextStop = [](QWidget* from) {
            QWidget* next = from->nextInFocusChain();
            while (!(next->focusPolicy() & Qt::TabFocus) || from->isAncestorOf(next))
                next = next->nextInFocusChain();
            return next;
        };
        // A stop matches if it is the expected control or lies inside it, as the line edit of a
        // picker does.
        const auto is = [](QWidget* stop, QWidget* expected) { return stop == expected || expected->isAncestorOf(stop); };
        QWidget* setRadio = FindNamed<QRadioButton>(&dates, "Set up new (date / time)");
        QWidget* addRadio = FindNamed<QRadioButton>(&dates, "Add to current time (days / hh:mm:ss)");
        QVERIFY(is(nextStop(setRadio), dates.DatePicker()));
        QVERIFY(is(nextStop(dates.DatePicker()), dates.TimePicker(CEditDateTimeDlg::SetNew)));
        QVERIFY(is(nextStop(dates.TimePicker(CEditDateTimeDlg::SetNew)), addRadio));
        QVERIFY(is(nextStop(addRadio), dates.DayCount(CEditDateTimeDlg::Add)));
    }

    void aShiftOpensInItsModeWithItsSpanAndTheOtherGroupsDisabled()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        // The sign picks the mode, the number before the slash fills the day count, and the rest
        // goes to that mode's own time picker. The fields of the other two groups must be
        // disabled.
        dates.SetInitialValue(ExifDate("+ 2 / 03:04:05"));
        QCOMPARE(dates.GetMode(), CEditDateTimeDlg::Add);
        QCOMPARE(dates.DayCount(CEditDateTimeDlg::Add)->Edit()->text(), QStringLiteral("2"));
        QCOMPARE(dates.TimePicker(CEditDateTimeDlg::Add)->time(), QTime(3, 4, 5));
        QVERIFY(dates.DayCount(CEditDateTimeDlg::Add)->isEnabled());
        QVERIFY(!dates.DatePicker()->isEnabled());
        QVERIFY(!dates.TimePicker(CEditDateTimeDlg::SetNew)->isEnabled());
        QVERIFY(!dates.DayCount(CEditDateTimeDlg::Subtract)->isEnabled());
        QVERIFY(!dates.TimePicker(CEditDateTimeDlg::Subtract)->isEnabled());
    }

    void subtractingADayAndHalfAnHourResolvesAgainstTheStoredDate()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        dates.SetMode(CEditDateTimeDlg::Subtract);
        dates.DayCount(CEditDateTimeDlg::Subtract)->SetDays(1);
        dates.TimePicker(CEditDateTimeDlg::Subtract)->setTime(QTime(0, 30));
        SaveScreenshot(dates, "date-dialog-subtract");
        // The preview resolves the shift before OK is pressed: 12:00 on 1 May less 1 day and 30
        // minutes is 11:30 on 30 April.
        QCOMPARE(dates.Preview()->text(),
                 QStringLiteral("%1 becomes %2").arg(LocaleText(CTavDateTime(2010, 5, 1, 12, 0, 0)),
                                                     LocaleText(CTavDateTime(2010, 4, 30, 11, 30, 0))));
        dates.accept();
        QVERIFY(dates.HasResult());
        const CTavVarPtr shift = dates.GetResultValue();
        const auto* relative = TavCast<const CTavVarExifDateTime>(shift.Get());
        QCOMPARE(relative->GetMode(), '-');
        // The span itself is positive, 86400 seconds for the day and 1800 for the half hour; the
        // direction is carried only by the mode '-'.
        QCOMPARE(relative->GetShift().GetTotalSeconds(), int64_t{86400 + 1800});

        CTavVarPtr stored = ExifDate("2010:05:01 12:00:00");
        // Copying a shift onto a value that already holds a date applies it to that date and does
        // not replace it with the shift.
        shift->CopyTo(stored);
        QCOMPARE(ExifText(stored), std::string("2010:04:30 11:30:00"));
    }

    void theDayArrowsStopAtZeroAndAHundredButATypedCountIsKept()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        dates.SetMode(CEditDateTimeDlg::Add);
        CDayCountEdit* days = dates.DayCount(CEditDateTimeDlg::Add);
        QTest::keyClick(days->Edit(), Qt::Key_Down);
        QCOMPARE(days->Days(), std::optional<uint32_t>(0));
        days->SetDays(99);
        QTest::keyClick(days->Edit(), Qt::Key_Up);
        // The second press tries to go past the limit: 99 goes to 100 and stays there.
        QTest::keyClick(days->Edit(), Qt::Key_Up);
        QCOMPARE(days->Days(), std::optional<uint32_t>(100));
        // The field is emptied first, or the typed digits would join the 100 already in it.
        days->Edit()->clear();
        QTest::keyClicks(days->Edit(), QStringLiteral("250"));
        QCOMPARE(days->Days(), std::optional<uint32_t>(250));
        dates.accept();
        const CTavVarPtr result = dates.GetResultValue();
        const auto* relative = TavCast<const CTavVarExifDateTime>(result.Get());
        QCOMPARE(relative->GetShift().GetDays(), int64_t{250});
    }

    void anEmptyDayCountReadsAsZeroWithABeepAndStillCloses()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        dates.SetMode(CEditDateTimeDlg::Add);
        dates.DayCount(CEditDateTimeDlg::Add)->Edit()->clear();
        dates.TimePicker(CEditDateTimeDlg::Add)->setTime(QTime(2, 0));
        // The counter starts just before accept(), so the one beep it expects belongs to closing
        // with the empty day count.
        BeepCounter beeps;
        dates.accept();
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(dates.result(), int(QDialog::Accepted));
        const CTavVarPtr result = dates.GetResultValue();
        const auto* relative = TavCast<const CTavVarExifDateTime>(result.Get());
        // The empty count adds nothing, which leaves the two hours: 7200 seconds.
        QCOMPARE(relative->GetShift().GetTotalSeconds(), int64_t{7200});
    }

    void aShiftPastTheLastYearIsRefusedAndPreviewedAsNoDate()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        dates.SetMode(CEditDateTimeDlg::Add);
        // Three million days are more than 8200 years, which takes 2010 beyond the four-digit
        // years an EXIF date can hold.
        dates.DayCount(CEditDateTimeDlg::Add)->SetDays(3000000);
        QVERIFY(dates.Preview()->text().endsWith("becomes no such date"));
        BeepCounter beeps;
        dates.accept();
        QCOMPARE(beeps.Count(), 1);
        // Rejected is also the result a QDialog starts with, so HasResult() is what shows that the
        // refused shift left no value behind.
        QVERIFY(!dates.HasResult());
        QCOMPARE(dates.result(), int(QDialog::Rejected));
    }

    void theShiftOptionAppliesOnlyToShifts()
    {
        CEditDateTimeDlg dates;
        dates.SetImageDate(ExifDate("2010:05:01 12:00:00").Get());
        QVERIFY(!dates.ShiftAllOption()->isEnabled());
        dates.SetMode(CEditDateTimeDlg::Add);
        QVERIFY(dates.ShiftAllOption()->isEnabled());
        dates.ShiftAllOption()->setChecked(true);
        QVERIFY(dates.ShiftAllDates());
        // The box is checked while a shift mode is on. Back in SetNew, ShiftAllDates() must report
        // false, so that an absolute date is not spread over the other rows.
        dates.SetMode(CEditDateTimeDlg::SetNew);
        QVERIFY(!dates.ShiftAllDates());
    }
};

int main(int argc, char** argv)
{
    // The application object has to exist before any widget is built, and the tests build theirs
    // inside qExec().
    QApplication app(argc, argv);
    EditMetaGeneralDlgPageTest page;
    EditDateTimeDlgTest dates;
    // The single | has no short circuit, so both classes run even if one fails, and the exit code
    // is zero only when both return zero.
    return QTest::qExec(&page, argc, argv) | QTest::qExec(&dates, argc, argv);
}

#include "EditMetaGeneralDlgPageTest.moc"
