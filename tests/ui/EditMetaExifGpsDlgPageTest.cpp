// The "Exif GPS" page in the editor, and the "Edit Coordinates" dialog behind its coordinate buttons.
#include "EditorTestSupport.h"

#include "core/TavVarDate.h"
#include "ui/editor/EditGpsCoordDlg.h"
#include "ui/editor/EditMetaDlgPage.h"
#include "ui/editor/EditMetadataPropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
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

// Lets the axis travel through the QVariant-based data columns below. The macro has to stand
// outside any namespace and before the first use of the type there.
Q_DECLARE_METATYPE(CoordinateAxis)

namespace {

// The names of the page's rows; with "Revert " in front they name the rows' revert buttons.
const char* const kRows[] = {"LatitudeRef", "Latitude", "LongitudeRef", "Longitude", "AltitudeRef", "Altitude",
                             "Time Stamp"};

// Builds a stored coordinate from degrees, minutes and seconds as fractions. The count passed on
// is fixed at 3, so callers must give exactly three.
CTavVarPtr Coordinate(std::initializer_list<TavRational> fractions)
{
    auto value = MakeTav<CTavVarExifGpsCoord>();
    std::vector<uint32_t> raw;
    // Lays the fractions out as numerator and denominator in turn: 48/1, 51/1, 24/1 becomes six
    // 32-bit numbers, 24 bytes in all.
    for (const TavRational& fraction : fractions)
        raw.insert(raw.end(), {fraction.numerator, fraction.denominator});
    // The numbers lie in the host's byte order, so the flag describes them correctly on a
    // little-endian machine.
    if (!value->SetData(raw.data(), static_cast<int32_t>(raw.size() * 4), 3, TavLittleEndian))
        qFatal("not a coordinate");
    return value;
}

// Follows the order of the Edit enumerators: degrees, minutes and seconds, then the GPS notation's
// degrees and minutes, then decimal degrees. The expected lists of six texts below depend on that
// order.
QStringList EditTexts(const CEditGpsCoordDlg& dialog)
{
    QStringList texts;
    for (int edit = CEditGpsCoordDlg::DmsDegrees; edit < CEditGpsCoordDlg::EditCount; ++edit)
        texts << dialog.CoordEdit(static_cast<CEditGpsCoordDlg::Edit>(edit))->text();
    return texts;
}

// Goes through key events, as setText would not emit textEdited. The field must be enabled, or the
// keys have no effect.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The real editor over a photo copy, on its GPS tab, with coordinate dialogs driven by the test.
struct GpsPage {
    // Built in the order in which the members are declared, each from the one before. The photo is
    // held by value, so a test saves and reads back through this same fixture.
    explicit GpsPage(const char* sample) : photo(sample), image(photo.Open()), working(WorkingCopy(*image)), dialog(*working)
    {
        dialog.Tabs()->setCurrentIndex(1);
        // Stands in for running the coordinate dialog modally, which would block the test. The
        // lambda captures this, so the fixture must stay where it was built.
        dialog.Pages().at(1)->SetDialogRunner([this](QDialog& shown) {
            // A reference cast throws when the page runs some other kind of dialog, which fails
            // the test at once.
            auto& coordinates = dynamic_cast<CEditGpsCoordDlg&>(shown);
            // The handler plays the user: false means Cancel, true means OK. It must be set before
            // a coordinate is opened, since calling an empty std::function throws.
            if (!onCoordDialog(coordinates))
                return int(QDialog::Rejected);
            // OK can be refused, so the dialog's own result is passed on and not a fixed Accepted.
            coordinates.accept();
            return coordinates.result();
        });
    }
    template <class T>
    T* Control(const QString& name)
    {
        // Looks on the GPS page whichever tab is current, so a test can turn to another tab and
        // still reach these controls.
        T* control = FindNamed<T>(dialog.Pages().at(1), name);
        if (!control)
            qFatal("no control named %s", qPrintable(name));
        return control;
    }
    QLineEdit* Edit(const QString& name) { return Control<QLineEdit>(name); }
    QToolButton* Revert(const QString& name) { return Control<QToolButton>("Revert " + name); }
    void EditCoordinate(const QString& row, std::function<bool(CEditGpsCoordDlg&)> handler)
    {
        // The handler goes in first, because click() runs the whole dialog before it returns. The
        // page can be checked right after this call.
        onCoordDialog = std::move(handler);
        Control<QToolButton>("Edit " + row)->click();
    }

    // The order of these members matters: the dialog refers to the working copy and is destroyed
    // before it.
    PhotoCopy photo;
    CTavImagePtr image;
    CTavMetadataPtr working;
    CEditMetadataPropertyDlg dialog;
    std::function<bool(CEditGpsCoordDlg&)> onCoordDialog;
};

} // namespace

// Drives the page inside the real editor. Most tests follow one path: edit a row, press OK, save
// the photo and read the tags back from the file.
class EditMetaExifGpsDlgPageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTagRegistry(); }

    void aPhotoWithoutAPositionShowsEmptyRowsAndOkWritesNothing()
    {
        GpsPage gps("cameras/Canon_40D.jpg");
        QCOMPARE(gps.dialog.Tabs()->tabText(1), QStringLiteral("Exif GPS"));
        // Index 0 is the "(none)" item, so each list stands for a missing reference.
        for (const char* row : {"LatitudeRef", "LongitudeRef", "AltitudeRef"})
            QVERIFY2(gps.Control<QComboBox>(row)->currentIndex() == 0, row);
        for (const char* row : {"Latitude", "Longitude", "Altitude"})
            QVERIFY2(gps.Edit(row)->text().isEmpty(), row);
        QVERIFY(!gps.Control<QCheckBox>("Set Time Stamp")->isChecked());
        for (const char* row : kRows)
            QVERIFY2(!gps.Revert(row)->isEnabled(), row);
        QVERIFY(gps.dialog.ValidateAndApply());
        // Pressing OK without an edit must leave each entry with the status it had when read.
        for (MetadataPosition at = gps.working->GetFirst(); at; gps.working->GetNext(at))
            QCOMPARE(gps.working->GetEntry(at).status, EntryAsRead);
    }

    void theReferenceListsOfferAnEmptyItemThenTheSortedTexts()
    {
        GpsPage gps("cameras/Canon_40D.jpg");
        auto* reference = gps.Control<QComboBox>("LongitudeRef");
        QCOMPARE(reference->count(), 3);
        // Named, so that a screen reader does not read an empty choice as nothing.
        QCOMPARE(reference->itemText(0), QStringLiteral("(none)"));
        // The texts are sorted, with East before West. The tests that choose a reference look it
        // up by its text and so do not depend on this order.
        QCOMPARE(reference->itemText(1), QStringLiteral("East longitude"));
        QCOMPARE(reference->itemText(2), QStringLiteral("West longitude"));
    }

    void aTypedPositionIsSavedWithItsReferenceAndTheGpsDefaults()
    {
        GpsPage gps("cameras/Canon_40D.jpg");
        gps.EditCoordinate("Latitude", [](CEditGpsCoordDlg& coordinates) {
            // The mode comes first, because only the fields of the chosen notation are enabled and
            // take keys.
            coordinates.SetMode(CEditGpsCoordDlg::DegMinSec);
            Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsDegrees), "48");
            Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsMinutes), "51");
            Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsSeconds), "24");
            return true;
        });
        QVERIFY(gps.Revert("Latitude")->isEnabled());
        QVERIFY(!gps.Edit("Latitude")->text().isEmpty());
        auto* reference = gps.Control<QComboBox>("LatitudeRef");
        // Typed numbers carry no hemisphere, so the reference has to be chosen as a step of its
        // own.
        reference->setCurrentIndex(reference->findText("North latitude"));
        QVERIFY(gps.Revert("LatitudeRef")->isEnabled());
        SaveScreenshot(gps.dialog, "editor-exif-gps");
        gps.dialog.accept();
        QCOMPARE(gps.dialog.result(), int(QDialog::Accepted));

        gps.photo.SaveEdits(*gps.working);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitude"), QStringLiteral("48/1 51/1 24/1"));
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N"));
        // The version and the map datum were never entered on the page; they are written along
        // with the new position.
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSVersionID"), QStringLiteral("2 2 0 0"));
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSMapDatum"), QStringLiteral("WGS-84"));
        // An empty value means that the tag is not in the file: the untouched longitude is not
        // created.
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitude"), QString());
    }

    void noneEmptiesTheLatitudeWhichSavingRemoves()
    {
        GpsPage gps("cameras/gps_DSCN0010.jpg");
        gps.EditCoordinate("Latitude", [](CEditGpsCoordDlg& coordinates) {
            // None stands for no coordinate at all, which is different from one of zero degrees.
            coordinates.SetMode(CEditGpsCoordDlg::None);
            return true;
        });
        QCOMPARE(gps.Edit("Latitude")->text(), QString());
        QVERIFY(gps.Revert("Latitude")->isEnabled());
        // The reference and the time stamp are separate rows, so each is emptied by hand before
        // OK.
        gps.Control<QComboBox>("LatitudeRef")->setCurrentIndex(0);
        gps.Control<QCheckBox>("Set Time Stamp")->setChecked(false);
        gps.dialog.accept();

        gps.photo.SaveEdits(*gps.working);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitude"), QString());
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitudeRef"), QString());
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSTimeStamp"), QString());
        // The longitude was not edited and keeps its unusual fraction, which is 6.45599999
        // seconds, exactly as it was read.
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitude"), QStringLiteral("11/1 53/1 645599999/100000000"));
    }

    void aCancelledCoordinateDialogChangesNothing()
    {
        GpsPage gps("cameras/gps_DSCN0010.jpg");
        const QString before = gps.Edit("Longitude")->text();
        gps.EditCoordinate("Longitude", [](CEditGpsCoordDlg& coordinates) {
            // The change is made inside the dialog and then cancelled, so the page has to ignore
            // what the dialog holds.
            coordinates.SetMode(CEditGpsCoordDlg::None);
            return false;
        });
        QCOMPARE(gps.Edit("Longitude")->text(), before);
        QVERIFY(!gps.Revert("Longitude")->isEnabled());
    }

    void anUnreadableAltitudeKeepsTheEditorOpenOnThisTabWithTheAltitudeFocused()
    {
        GpsPage gps("cameras/gps_DSCN0010.jpg");
        // The editor must be on screen, since the test checks what is visible after a refused OK.
        gps.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gps.dialog));
        // Starts from another tab, so that the refused OK has to turn to the GPS page itself.
        gps.dialog.Tabs()->setCurrentIndex(0);
        // A valid edit on the other page, so the refusal comes from the altitude alone.
        QTest::keyClicks(FindNamed<QLineEdit>(&gps.dialog, "Artist"), QStringLiteral("Ann"));
        Retype(gps.Edit("Altitude"), QStringLiteral("very high"));
        // Created just before OK, so that the count covers nothing from the typing above.
        BeepCounter beeps;
        gps.dialog.accept();
        QVERIFY(gps.dialog.isVisible());
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(gps.dialog.Tabs()->currentIndex(), 1);
        // Asks the dialog for its focus widget, which does not need the window to be the active
        // one.
        QCOMPARE(gps.dialog.focusWidget(), gps.Edit("Altitude"));
        // The rejected text is selected, so the next key typed replaces it.
        QCOMPARE(gps.Edit("Altitude")->selectedText(), QStringLiteral("very high"));
        const QString message = QStringLiteral(
            "Altitude: \"very high\" cannot be stored. Enter the height in metres as a number, such as 35 or 12.5.");
        QCOMPARE(gps.dialog.Pages().at(1)->FailedMessage(), message);
        // The same message goes to a label on the page and to the field's accessible description,
        // so a screen reader can read it with the field.
        auto* problem = gps.dialog.Pages().at(1)->findChild<QLabel*>(QStringLiteral("problem"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), message);
        QCOMPARE(gps.Edit("Altitude")->accessibleDescription(), message);

        // A corrected value is enough for the second OK to go through; nothing else has to be
        // reset.
        Retype(gps.Edit("Altitude"), QStringLiteral("12.5"));
        gps.dialog.accept();
        QVERIFY(!problem->isVisible());
        QCOMPARE(gps.dialog.result(), int(QDialog::Accepted));
    }

    void aPastedPairFillsBothAxesAndTheirReferences_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("latitudeRef");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("longitudeRef");
        // Decimal degrees are stored as degrees and decimal minutes (51.396 = 12849/250).
        QTest::newRow("unsigned, into the latitude") << "Latitude" << "48.8566, 2.3522" << "48/1 12849/250 0/1" << "N"
                                                     << "2/1 5283/250 0/1" << "E";
        // The sign moves into the reference and the numbers are stored without it: -33.8688 gives
        // S, 33 degrees and 0.8688 × 60 = 52.128 = 6516/125 minutes. -70.5 gives W, 70 degrees and
        // 30 minutes.
        QTest::newRow("signed, into the longitude") << "Longitude" << "-33.8688, -70.5" << "33/1 6516/125 0/1" << "S"
                                                    << "70/1 30/1 0/1" << "W";
    }

    void aPastedPairFillsBothAxesAndTheirReferences()
    {
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(QString, latitude);
        QFETCH(QString, latitudeRef);
        QFETCH(QString, longitude);
        QFETCH(QString, longitudeRef);
        GpsPage gps("cameras/Canon_40D.jpg");
        // The clipboard has to be filled before the dialog is opened, because the handler pastes
        // during the click.
        QApplication::clipboard()->setText(text);
        gps.EditCoordinate(row, [](CEditGpsCoordDlg& coordinates) {
            coordinates.PasteCoordinate();
            return true;
        });
        // One dialog was opened for one row, yet all four rows must count as changed. The photo
        // had no position before, so any value differs from what was read.
        for (const char* each : {"Latitude", "LatitudeRef", "Longitude", "LongitudeRef"})
            QVERIFY2(gps.Revert(each)->isEnabled(), each);
        gps.dialog.accept();
        QCOMPARE(gps.dialog.result(), int(QDialog::Accepted));

        gps.photo.SaveEdits(*gps.working);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitude"), latitude);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitudeRef"), latitudeRef);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitude"), longitude);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitudeRef"), longitudeRef);
    }

    void okRefusesACoordinateWithoutItsReferenceAndNamesTheField()
    {
        GpsPage gps("cameras/Canon_40D.jpg");
        // Turns away from the GPS page, so that the check of the current tab below proves that the
        // refusal switched back.
        gps.dialog.Tabs()->setCurrentIndex(0);
        gps.EditCoordinate("Longitude", [](CEditGpsCoordDlg& coordinates) {
            coordinates.SetMode(CEditGpsCoordDlg::Decimal);
            // An unsigned number says nothing about East or West, which leaves LongitudeRef empty.
            Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees), "2.3522");
            return true;
        });
        BeepCounter beeps;
        gps.dialog.accept();
        // A dialog's result is 0, the value of Rejected, until it is accepted, so this holds for a
        // refused OK although the dialog was never cancelled.
        QCOMPARE(gps.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(gps.dialog.Tabs()->currentIndex(), 1);
        QCOMPARE(gps.dialog.Pages().at(1)->FailedMessage(),
                 QStringLiteral("LongitudeRef is empty. Choose East or West for the longitude before saving."));
        // The failure points at the empty reference list and not at the coordinate, which is
        // valid.
        QCOMPARE(gps.dialog.Pages().at(1)->FailedControl(), gps.Control<QComboBox>("LongitudeRef"));
        SaveScreenshot(gps.dialog, "editor-gps-missing-reference");

        auto* reference = gps.Control<QComboBox>("LongitudeRef");
        // Filling in the reference is all that is needed; the coordinate entered before the
        // refusal is still there.
        reference->setCurrentIndex(reference->findText("East longitude"));
        gps.dialog.accept();
        QCOMPARE(gps.dialog.result(), int(QDialog::Accepted));
        gps.photo.SaveEdits(*gps.working);
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E"));
    }

    void enterSpaceOrF4OnACoordinateOpensItsDialogInsteadOfOk_data()
    {
        QTest::addColumn<int>("key");
        // Qt has separate codes for the main Enter key and the one on the keypad, and a dialog
        // answers both by pressing its default button. Each needs its own row.
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("F4") << int(Qt::Key_F4);
    }

    void enterSpaceOrF4OnACoordinateOpensItsDialogInsteadOfOk()
    {
        QFETCH(int, key);
        GpsPage gps("cameras/gps_DSCN0010.jpg");
        gps.dialog.show();
        gps.dialog.activateWindow();
        // Keyboard focus is only given to a field in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&gps.dialog));
        int opened = 0;
        // Set directly, without EditCoordinate, because here the key and not the button must open
        // the dialog. The handler counts and cancels, so nothing is changed.
        gps.onCoordDialog = [&opened](CEditGpsCoordDlg&) {
            ++opened;
            return false;
        };
        gps.Edit("Latitude")->setFocus();
        // A real keypad Enter carries the keypad modifier, so it is sent the same way.
        QTest::keyClick(gps.Edit("Latitude"), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Exactly one opening: none would mean the key was ignored, and two that it was handled
        // twice.
        QCOMPARE(opened, 1);
        // Still visible, so the key did not also press the editor's OK button.
        QVERIFY(gps.dialog.isVisible());
        gps.dialog.reject();
    }



    void aPastedHemisphereSetsTheRowsReference()
    {
        GpsPage gps("cameras/gps_DSCN0010.jpg");
        QApplication::clipboard()->setText(QStringLiteral("33\u00B051'54\"S 151\u00B012'33\"E"));
        gps.EditCoordinate("Latitude", [](CEditGpsCoordDlg& coordinates) {
            coordinates.PasteCoordinate();
            return true;
        });
        // The letter S sets the latitude's reference without a visit to its list.
        QCOMPARE(gps.Control<QComboBox>("LatitudeRef")->currentText(), QStringLiteral("South latitude"));
        QVERIFY(gps.Revert("LatitudeRef")->isEnabled());
        // The dialog was opened for the latitude only, but the second half of the text reaches the
        // longitude row as well.
        QVERIFY(gps.Revert("Longitude")->isEnabled());
        gps.dialog.accept();

        gps.photo.SaveEdits(*gps.working);
        // Whole seconds are stored as seconds, unlike decimal degrees, which are stored as decimal
        // minutes with zero seconds.
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitude"), QStringLiteral("33/1 51/1 54/1"));
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("S"));
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitude"), QStringLiteral("151/1 12/1 33/1"));
        QCOMPARE(gps.photo.ExivValue("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E"));
    }
};

// Tests the coordinate dialog on its own, without a photo or an editor. Reports and beeps are
// collected in place of being shown or heard, so a test can tell the two apart.
class EditGpsCoordDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Needed here too, so that this class does not rely on the other one having run first.
    void initTestCase() { UseTagRegistry(); }

    void aValueWithSecondsOpensInDegreesMinutesSecondsWithAllNotationsFilled()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        coordinates.SetCoordinate(Coordinate({{48, 1}, {51, 1}, {24, 1}}));
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::DegMinSec);
        // The same angle in three notations: 24 seconds are 0.4 minutes, giving 51.4, and 51.4 /
        // 60 gives 48.8566666666667 degrees.
        QCOMPARE(EditTexts(coordinates), (QStringList{"48", "51", "24", "48", "51.4", "48.8566666666667"}));
        SaveScreenshot(coordinates, "coordinates-dms");
        // All notations show the value, but only the chosen one can be edited.
        QVERIFY(coordinates.CoordEdit(CEditGpsCoordDlg::DmsSeconds)->isEnabled());
        QVERIFY(!coordinates.CoordEdit(CEditGpsCoordDlg::GpsMinutes)->isEnabled());
        QVERIFY(!coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees)->isEnabled());
    }

    void aValueWithoutSecondsOpensInTheGpsNotation()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        // 257/5 is 51.4 minutes. With the seconds at zero and a fraction in the minutes, the value
        // opens as degrees and decimal minutes.
        coordinates.SetCoordinate(Coordinate({{48, 1}, {257, 5}, {0, 1}}));
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::DegMin);
        QCOMPARE(coordinates.CoordEdit(CEditGpsCoordDlg::GpsDegrees)->text(), QStringLiteral("48"));
        QCOMPARE(coordinates.CoordEdit(CEditGpsCoordDlg::GpsMinutes)->text(), QStringLiteral("51.4"));
        SaveScreenshot(coordinates, "coordinates-gps");
    }

    void noValueOpensWithNothingToEdit()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Longitude);
        // Null stands for a missing coordinate; it selects None, disables all the fields and comes
        // back as null.
        coordinates.SetCoordinate(nullptr);
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::None);
        for (int edit = CEditGpsCoordDlg::DmsDegrees; edit < CEditGpsCoordDlg::EditCount; ++edit)
            QVERIFY(!coordinates.CoordEdit(static_cast<CEditGpsCoordDlg::Edit>(edit))->isEnabled());
        QVERIFY(!coordinates.GetCoordinate());
    }

    void typingDecimalDegreesUpdatesTheOtherNotations()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        coordinates.SetMode(CEditGpsCoordDlg::Decimal);
        Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees), QStringLiteral("12.5"));
        // The other fields follow while typing, before OK: half a degree is 30 minutes and 0
        // seconds.
        QCOMPARE(EditTexts(coordinates), (QStringList{"12", "30", "0", "12", "30", "12.5"}));
        SaveScreenshot(coordinates, "coordinates-decimal");
        coordinates.accept();
        QCOMPARE(coordinates.result(), int(QDialog::Accepted));
        // Compare gives 0 for equal values, so the decimal entry has become 12 degrees, 30
        // minutes, 0 seconds.
        QCOMPARE(coordinates.GetCoordinate()->Compare(*Coordinate({{12, 1}, {30, 1}, {0, 1}})), 0);
    }

    void anOutOfRangeNumberIsReportedWithItsBoundsAndFocused()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        QStringList warnings;
        // Collects the warnings in a list, so that no message box has to be closed.
        coordinates.SetWarningShower([&warnings](QWidget*, const QString& text) { warnings << text; });
        coordinates.SetMode(CEditGpsCoordDlg::DegMinSec);
        coordinates.show();
        QVERIFY(QTest::qWaitForWindowExposed(&coordinates));
        BeepCounter beeps;
        Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsDegrees), QStringLiteral("200"));
        // "2" and "20" are within the range, so the first report comes with the last digit.
        // value(0) gives an empty text if there was none, which fails the comparison without a
        // crash.
        QCOMPARE(warnings.value(0),
                 QStringLiteral("DMS degrees: 200 is out of range. Enter a number from 0 to 90 (both included)."));
        // The number is checked while it is typed, so the test asks for at least one beep and not
        // for an exact count.
        QVERIFY(beeps.Count() >= 1);
        QCOMPARE(coordinates.focusWidget(), coordinates.CoordEdit(CEditGpsCoordDlg::DmsDegrees));

        // The valid degrees are put back first, leaving the seconds as the only field out of
        // range.
        warnings.clear();
        Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsDegrees), QStringLiteral("10"));
        Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DmsSeconds), QStringLiteral("75.5"));
        // 75 is over 60 before ".5" is typed, so only the last report is sure to name the whole
        // number.
        QCOMPARE(warnings.last(),
                 QStringLiteral("DMS seconds: 75.5 is out of range. Enter a number from 0 to 60 (both included)."));
        // OK must be refused as long as a field is out of range, so the dialog stays open.
        coordinates.accept();
        QVERIFY(coordinates.isVisible());
    }

    void aLatitudeIsAtMostNinetyDegreesALongitudeAtMost180_data()
    {
        QTest::addColumn<CoordinateAxis>("axis");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("warning");
        // Each number fits its own field, but together they make 90.5 degrees. Only a check of the
        // whole angle catches this.
        const QStringList dms{"90", "30", "0"};
        QTest::newRow("latitude of 95 degrees")
            << CoordinateAxis::Latitude << int(CEditGpsCoordDlg::Decimal) << QStringList{"95"}
            << "Decimal degrees: 95 is out of range. Enter a number from 0 to 90 (both included).";
        QTest::newRow("latitude of 90 degrees 30 minutes")
            << CoordinateAxis::Latitude << int(CEditGpsCoordDlg::DegMinSec) << dms
            << "Latitude: the whole angle must be at most 90 degrees.";
        // The same 95 that is refused as a latitude is a valid longitude. The empty warning marks
        // the row as one that OK accepts.
        QTest::newRow("longitude of 95 degrees") << CoordinateAxis::Longitude << int(CEditGpsCoordDlg::Decimal)
                                                 << QStringList{"95"} << QString();
        // 180 degrees and 30 minutes pass field by field, yet the total of 180.5 is over the
        // limit.
        QTest::newRow("longitude of 180 degrees 30 minutes")
            << CoordinateAxis::Longitude << int(CEditGpsCoordDlg::DegMin) << QStringList{"180", "30"}
            << "Longitude: the whole angle must be at most 180 degrees.";
    }

    void aLatitudeIsAtMostNinetyDegreesALongitudeAtMost180()
    {
        QFETCH(CoordinateAxis, axis);
        QFETCH(int, mode);
        QFETCH(QStringList, typed);
        QFETCH(QString, warning);
        CEditGpsCoordDlg coordinates(axis);
        QStringList warnings;
        coordinates.SetWarningShower([&warnings](QWidget*, const QString& text) { warnings << text; });
        coordinates.SetMode(CEditGpsCoordDlg::Mode(mode));
        // Index of the mode's first field: 0 for degrees, minutes and seconds, 3 for the GPS
        // notation, 5 for decimal degrees. The typed list then fills the fields from there on.
        const int first = mode == CEditGpsCoordDlg::DegMinSec ? 0 : mode == CEditGpsCoordDlg::DegMin ? 3 : 5;
        for (int i = 0; i < typed.size(); ++i)
            coordinates.CoordEdit(CEditGpsCoordDlg::Edit(first + i))->setText(typed[i]);
        coordinates.accept();
        // The expected result follows from the warning column, so a row cannot ask for a warning
        // and an accepted dialog at once.
        QCOMPARE(coordinates.result(), int(warning.isEmpty() ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(warnings.value(0), warning);
        for (const QString& each : warnings)
            QVERIFY(!each.endsWith(u'\n'));
    }

    void convertedNumbersShowTheShortestTextThatReadsBack_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QStringList>("shown");
        // 0.396 × 60 is 23.76 minutes and 0.76 × 60 is 45.6 seconds. Binary arithmetic may miss
        // these by a tiny amount, which must not appear as a tail of digits.
        QTest::newRow("179.396") << "179.396" << QStringList{"179", "23", "45.6", "179", "23.76", "179.396"};
        // 0.1332 × 60 is 7.992 minutes, and 0.992 × 60 is 59.52 seconds.
        QTest::newRow("7.1332") << "7.1332" << QStringList{"7", "7", "59.52", "7", "7.992", "7.1332"};
        QTest::newRow("a tenth of a degree") << "0.1" << QStringList{"0", "6", "0", "0", "6", "0.1"};
    }

    void convertedNumbersShowTheShortestTextThatReadsBack()
    {
        QFETCH(QString, decimal);
        QFETCH(QStringList, shown);
        CEditGpsCoordDlg coordinates(CoordinateAxis::Longitude);
        coordinates.SetMode(CEditGpsCoordDlg::Decimal);
        Retype(coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees), decimal);
        // Compares all six fields, so the typed number itself must stay as it was entered too.
        QCOMPARE(EditTexts(coordinates), shown);
    }

    void aModeChosenWithoutAClickStillEnablesItsFields()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        // What an assistive tool's action or a key does: the radio is checked, not clicked.
        for (QRadioButton* radio : coordinates.findChildren<QRadioButton*>()) {
            if (radio->text() == QStringLiteral("Decimal Degrees"))
                radio->setChecked(true);
        }
        // setChecked emits toggled but not clicked, so the mode and the enabled fields have to
        // follow the checked state.
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::Decimal);
        QVERIFY(coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees)->isEnabled());
        QVERIFY(!coordinates.CoordEdit(CEditGpsCoordDlg::DmsDegrees)->isEnabled());
    }

    void aTextThatIsNoNumberBeepsWithoutAReport()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        QStringList warnings;
        coordinates.SetWarningShower([&warnings](QWidget*, const QString& text) { warnings << text; });
        coordinates.SetMode(CEditGpsCoordDlg::DegMin);
        // The text begins with a number, but the letter behind it makes the whole field
        // unreadable.
        coordinates.CoordEdit(CEditGpsCoordDlg::GpsMinutes)->setText(QStringLiteral("12x"));
        BeepCounter beeps;
        coordinates.accept();
        QCOMPARE(beeps.Count(), 1);
        // A number out of range is reported with its bounds; for a text that is no number there is
        // only the beep.
        QVERIFY(warnings.isEmpty());
        QCOMPARE(coordinates.result(), int(QDialog::Rejected));
        // Spaces and tabs around a number are ignored, so this one is accepted.
        coordinates.CoordEdit(CEditGpsCoordDlg::GpsMinutes)->setText(QStringLiteral("  0.5\t"));
        coordinates.accept();
        QCOMPARE(coordinates.result(), int(QDialog::Accepted));
    }

    void pastedTextFillsTheMatchingNotation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CoordinateAxis>("axis");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("decimal");
        // The hemisphere letter, or 0 when the pasted text names none.
        QTest::addColumn<char>("reference");
        // Converts each argument to its column's exact type, which the test data requires; the
        // mode travels as an int.
        const auto add = [](const char* name, const QString& text, CoordinateAxis axis, CEditGpsCoordDlg::Mode mode,
                            const char* decimal, char reference) {
            QTest::newRow(name) << text << axis << int(mode) << QString::fromLatin1(decimal) << reference;
        };
        const auto latitude = CoordinateAxis::Latitude;
        const auto longitude = CoordinateAxis::Longitude;
        // The same pair serves both axes: the latitude dialog takes the first number and the
        // longitude dialog the second.
        add("decimal pair, latitude", "48.8566, 2.3522", latitude, CEditGpsCoordDlg::Decimal, "48.8566", 'N');
        add("decimal pair, longitude", "48.8566, 2.3522", longitude, CEditGpsCoordDlg::Decimal, "2.3522", 'E');
        // In a pair, the sign decides the hemisphere and the field shows the number without it.
        // The unsigned pairs above give N and E.
        add("signed pair, latitude", "-33.8688, 151.2093", latitude, CEditGpsCoordDlg::Decimal, "33.8688", 'S');
        add("signed pair, longitude", "40.7128,-74.006", longitude, CEditGpsCoordDlg::Decimal, "74.006", 'W');
        add("marked pair, latitude", QStringLiteral("48\u00B051'24\"N 2\u00B021'8\"E"), latitude,
            CEditGpsCoordDlg::DegMinSec, "48.8566666666667", 'N');
        // 21 / 60 + 8 / 3600 is 0.35222222222222, added to 2 degrees.
        add("marked pair, longitude", QStringLiteral("48\u00B051'24\"N 2\u00B021'8\"E"), longitude,
            CEditGpsCoordDlg::DegMinSec, "2.35222222222222", 'E');
        // Two numbers behind each letter are read as degrees and decimal minutes, so the mode
        // becomes DegMin.
        add("letters first, latitude", "N 48 51.4 E 2 21.13", latitude, CEditGpsCoordDlg::DegMin, "48.8566666666667", 'N');
        add("letters first, longitude", "N 48 51.4 E 2 21.13", longitude, CEditGpsCoordDlg::DegMin, "2.35216666666667",
            'E');
        add("marked decimals with a comma", QStringLiteral("48.8566° N, 2.3522° E"), longitude,
            CEditGpsCoordDlg::Decimal, "2.3522", 'E');
        // The geo: prefix and the parameter behind the semicolon are not part of the coordinate.
        add("geo URI", "geo:48.8566,2.3522;u=35", latitude, CEditGpsCoordDlg::Decimal, "48.8566", 'N');
        // A single unsigned number leaves the hemisphere as it is.
        add("single decimal", " 12.5 ", longitude, CEditGpsCoordDlg::Decimal, "12.5", 0);
        // 12 / 60 + 33 / 3600 is 0.209166666667. The letter sets the hemisphere even though only
        // one coordinate is given.
        add("single marked", QStringLiteral("151\u00B012'33\"E"), longitude, CEditGpsCoordDlg::DegMinSec,
            "151.209166666667", 'E');
    }

    void pastedTextFillsTheMatchingNotation()
    {
        QFETCH(QString, text);
        QFETCH(CoordinateAxis, axis);
        QFETCH(int, mode);
        QFETCH(QString, decimal);
        QFETCH(char, reference);
        CEditGpsCoordDlg coordinates(axis);
        QApplication::clipboard()->setText(text);
        BeepCounter beeps;
        coordinates.PasteCoordinate();
        QCOMPARE(beeps.Count(), 0);
        QCOMPARE(int(coordinates.GetMode()), mode);
        // The decimal field is filled in each notation, so one column can check the value for all
        // the rows.
        QCOMPARE(coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees)->text(), decimal);
        QCOMPARE(coordinates.GetPastedReference(), reference);
    }

    void controlShiftVPastesACoordinateWhileControlVStillPastesIntoTheEdit()
    {
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        coordinates.SetMode(CEditGpsCoordDlg::Decimal);
        coordinates.show();
        // Without a window manager (the screenshots' Xvfb) nothing activates a shown window.
        coordinates.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&coordinates));
        QLineEdit* decimal = coordinates.CoordEdit(CEditGpsCoordDlg::DecimalDegrees);
        decimal->setFocus();
        // An ordinary paste goes in at the cursor, so the field has to be empty for the exact text
        // to match.
        decimal->clear();
        QApplication::clipboard()->setText(QStringLiteral("12.25"));
        QTest::keyClick(decimal, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(decimal->text(), QStringLiteral("12.25"));
        // The plain paste only puts text into the field; it does not read a hemisphere from it.
        QCOMPARE(coordinates.GetPastedReference(), char(0));

        QApplication::clipboard()->setText(QStringLiteral("S 33 51.9, E 151 12.55"));
        // The same field has the focus, but with Shift the dialog handles the paste: it switches
        // the notation, and takes the latitude half because of its axis.
        QTest::keyClick(decimal, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::DegMin);
        QCOMPARE(coordinates.CoordEdit(CEditGpsCoordDlg::GpsMinutes)->text(), QStringLiteral("51.9"));
        QCOMPARE(coordinates.GetPastedReference(), 'S');
    }

    void textThatIsNoCoordinateBeepsAndChangesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CoordinateAxis>("axis");
        QTest::newRow("words") << "meet at the harbour" << CoordinateAxis::Latitude;
        QTest::newRow("three coordinates") << "48.8, 2.3, 7.1" << CoordinateAxis::Latitude;
        // The rows from here on can be read as numbers, apart from the empty one, but break a
        // rule: 95.5 is over 90 degrees, and the next row's E belongs to a longitude.
        QTest::newRow("latitude beyond the pole") << "95.5" << CoordinateAxis::Latitude;
        QTest::newRow("a longitude for the latitude") << "2.35 E" << CoordinateAxis::Latitude;
        // Only the last number of a coordinate may have a fraction, so 48.5 cannot be followed by
        // minutes.
        QTest::newRow("fractional degrees before minutes") << "48.5 30" << CoordinateAxis::Longitude;
        QTest::newRow("minutes of 60 or more") << "N 48 61" << CoordinateAxis::Latitude;
        QTest::newRow("empty") << "" << CoordinateAxis::Longitude;
        QTest::newRow("a separator first") << ", 48.8" << CoordinateAxis::Latitude;
    }

    void textThatIsNoCoordinateBeepsAndChangesNothing()
    {
        QFETCH(QString, text);
        QFETCH(CoordinateAxis, axis);
        CEditGpsCoordDlg coordinates(axis);
        // Starts from a known value, valid on both axes, so that a paste which changes anything
        // shows up in the fields.
        coordinates.SetCoordinate(Coordinate({{10, 1}, {20, 1}, {30, 1}}));
        const QStringList before = EditTexts(coordinates);
        QApplication::clipboard()->setText(text);
        BeepCounter beeps;
        coordinates.PasteCoordinate();
        // One beep and no other effect: the mode, the six texts and the hemisphere stay as they
        // were.
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(coordinates.GetMode(), CEditGpsCoordDlg::DegMinSec);
        QCOMPARE(EditTexts(coordinates), before);
        QCOMPARE(coordinates.GetPastedReference(), char(0));
    }
};

// Written by hand because QTEST_MAIN runs one class only. Both classes share a single
// QApplication, which must exist before any widget.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EditMetaExifGpsDlgPageTest page;
    EditGpsCoordDlgTest coordinates;
    // The bitwise | runs both classes whatever the other returns, where || would skip the second
    // after a failure. The exit code is zero only when both pass.
    return QTest::qExec(&page, argc, argv) | QTest::qExec(&coordinates, argc, argv);
}

#include "EditMetaExifGpsDlgPageTest.moc"
