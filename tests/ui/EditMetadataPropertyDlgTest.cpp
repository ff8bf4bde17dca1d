// The editor frame and the page base, on two small pages built from field tables.
#include "EditorTestSupport.h"

#include "registry/TagsRegistry.h"
#include "ui/editor/EditMetaDlgPage.h"
#include "ui/editor/EditMetadataPropertyDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <array>

using namespace TAVLib;
using namespace EditorTests;

namespace {

// The ampersands mark keyboard mnemonics, and the tests look the controls up by the label without
// them, so "Camera &Model" is found as "Camera Model". The last row is the odd one out: text typed
// into its field must not lead to a changed entry in the working copy.
constexpr std::array<FieldDef, 4> kCameraFields{{
    {"Camera &Model", "/Exif/Image/Model", FieldKind::Text},
    {"&Artist", "/Exif/Image/Artist", FieldKind::Text},
    {"Altitude &Ref", "/Exif/Gps/AltitudeRef", FieldKind::Enum},
    {"&Nowhere", "/Exif/Image/NoSuchTag", FieldKind::Text},
}};

// Both fields sit on the second page, so a failure in Altitude forces the dialog to turn from tab
// 0 to tab 1.
constexpr std::array<FieldDef, 2> kPlaceFields{{
    {"A&ltitude", "/Exif/Gps/Altitude", FieldKind::Text},
    {"&Time Stamp", "/Exif/Gps/TimeStamp", FieldKind::Time},
}};

// Returns functions that make the pages, not the pages themselves, because a page needs the
// metadata container, which is only at hand once the dialog is built. The lambdas capture nothing
// and refer to field tables of static lifetime, so the tables outlive the dialog.
std::vector<CEditMetadataPropertyDlg::PageMaker> TestPages()
{
    return {
        [](CTavMetadata& container) { return new CEditMetaDlgPage(container, QStringLiteral("Camera"), kCameraFields); },
        [](CTavMetadata& container) { return new CEditMetaDlgPage(container, QStringLiteral("Place"), kPlaceFields); },
    };
}

// Collects the ids in the order in which the container walks its entries. A comparison with a
// longer list would therefore have to name the ids in that same order.
std::vector<uint32_t> ChangedIds(const CTavMetadata& container)
{
    std::vector<uint32_t> ids;
    for (MetadataPosition at = container.GetFirst(); at; container.GetNext(at)) {
        if (container.GetEntry(at).status == EntryChanged)
            ids.push_back(container.GetEntry(at).id);
    }
    return ids;
}

// Needs the registry that initTestCase() builds, so it must not be used to initialise globals.
uint32_t TagId(const char* path) { return GetTagRegistry()->GetTagId(path); }

// Works through key events, as a user would, because QLineEdit::setText() does not emit
// textEdited. With an empty text only the Delete takes effect, which leaves the field cleared.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A photo copy, its working copy and the editor over it with the two test pages.
struct EditorOnPhoto {
    // Each initialiser uses the member before it: the image is loaded from the copy, the working
    // copy is taken from the image and the dialog edits the working copy.
    explicit EditorOnPhoto(const char* sample)
        : photo(sample), image(photo.Open()), working(WorkingCopy(*image)), dialog(*working, TestPages())
    {
    }
    // Never returns null, since qFatal ends the program when no control has the name. Callers can
    // use the result directly, and a misspelt name shows up with its text.
    template <class T>
    T* Control(const char* name)
    {
        T* control = FindNamed<T>(&dialog, QString::fromUtf8(name));
        if (!control)
            qFatal("no control named %s", name);
        return control;
    }

    // The order of these members matters. They are built from top to bottom, and destroyed from
    // bottom to top, so the dialog goes while the working copy it edits still exists, and the
    // temporary folder goes last.
    PhotoCopy photo;
    CTavImagePtr image;
    CTavMetadataPtr working;
    CEditMetadataPropertyDlg dialog;
};

} // namespace

class EditMetadataPropertyDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the registry exists before a path is turned
    // into an id.
    void initTestCase() { UseTagRegistry(); }

    void pagesShowTheStoredValuesWithEveryRevertButtonDisabled()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        QCOMPARE(editor.dialog.windowTitle(), QStringLiteral("Edit Properties"));
        QCOMPARE(editor.dialog.Tabs()->count(), 2);
        QCOMPARE(editor.dialog.Tabs()->tabText(1), QStringLiteral("Place"));
        QCOMPARE(editor.Control<QLineEdit>("Camera Model")->text(), QStringLiteral("Canon EOS 40D"));
        // The photo has no Artist tag, so the field starts empty. QCOMPARE treats a null and an
        // empty QString as equal.
        QCOMPARE(editor.Control<QLineEdit>("Artist")->text(), QString());
        // The search also finds tool buttons that belong to Qt, such as the scroll buttons of a
        // tab bar, so only those named "Revert ..." are checked.
        for (QToolButton* button : editor.dialog.findChildren<QToolButton*>()) {
            if (AccessibleName(button).startsWith("Revert "))
                QVERIFY2(!button->isEnabled(), qPrintable(AccessibleName(button)));
        }
    }

    void everyControlIsNamedByItsLabelAndEveryButtonByWhatItActsOn()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        for (const char* name : {"Camera Model", "Artist", "Altitude", "Nowhere"})
            QVERIFY2(editor.Control<QLineEdit>(name), name);
        QVERIFY(editor.Control<QComboBox>("Altitude Ref"));
        QVERIFY(editor.Control<QTimeEdit>("Time Stamp"));
        // A time field has a second control besides the time edit: this check box says whether
        // there is a time at all, and unchecking it removes the tag on save.
        QVERIFY(editor.Control<QCheckBox>("Set Time Stamp"));
        QVERIFY(editor.Control<QToolButton>("Revert Artist"));
        QVERIFY(editor.Control<QToolButton>("Revert Time Stamp"));
    }

    void typingEnablesTheRowsRevertButtonWhichRestoresTheLoadedText()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        auto* model = editor.Control<QLineEdit>("Camera Model");
        auto* revert = editor.Control<QToolButton>("Revert Camera Model");
        // One typed character is enough to make the text differ from the loaded one, wherever the
        // cursor stands.
        QTest::keyClicks(model, QStringLiteral("x"));
        QVERIFY(revert->isEnabled());
        QVERIFY(!editor.Control<QToolButton>("Revert Artist")->isEnabled());
        revert->click();
        QCOMPARE(model->text(), QStringLiteral("Canon EOS 40D"));
        QVERIFY(!revert->isEnabled());
        // A field that was edited and then reverted counts as untouched: applying succeeds and
        // marks no entry.
        QVERIFY(editor.dialog.ValidateAndApply());
        QVERIFY(ChangedIds(*editor.working).empty());
    }

    void okWritesOnlyTheEditedFieldsAndMarksOnlyThemChanged()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        QTest::keyClicks(editor.Control<QLineEdit>("Artist"), QStringLiteral("Ann Smith"));
        // This text has no tag to go to. OK still succeeds, and the comparison below shows that no
        // second entry was marked.
        QTest::keyClicks(editor.Control<QLineEdit>("Nowhere"), QStringLiteral("lost"));
        editor.dialog.accept();
        QCOMPARE(editor.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(ChangedIds(*editor.working), std::vector<uint32_t>{TagId("/Exif/Image/Artist")});

        // The checks from here on read the saved file again, so they cover the way through the
        // library to disk and not just the working copy.
        editor.photo.SaveEdits(*editor.working);
        QCOMPARE(editor.photo.TagText("/Exif/Image/Artist"), std::string("Ann Smith"));
        QCOMPARE(editor.photo.TagText("/Exif/Image/Model"), std::string("Canon EOS 40D"));
    }

    void clearedFieldsRemoveTheirTagsOnSave()
    {
        EditorOnPhoto editor("cameras/gps_DSCN0010.jpg");
        // Three kinds of field are cleared here, each in its own way: empty text, the first entry
        // of the combo box, which is "(none)", and the unchecked box of the time.
        Retype(editor.Control<QLineEdit>("Camera Model"), QString());
        editor.Control<QComboBox>("Altitude Ref")->setCurrentIndex(0);
        auto* timeSet = editor.Control<QCheckBox>("Set Time Stamp");
        QVERIFY(timeSet->isChecked());
        timeSet->setChecked(false);
        QVERIFY(editor.Control<QToolButton>("Revert Time Stamp")->isEnabled());
        QVERIFY(editor.dialog.ValidateAndApply());

        editor.photo.SaveEdits(*editor.working);
        QVERIFY(!editor.photo.HasTag("/Exif/Image/Model"));
        QVERIFY(!editor.photo.HasTag("/Exif/Gps/AltitudeRef"));
        QVERIFY(!editor.photo.HasTag("/Exif/Gps/TimeStamp"));
        // Latitude has no field on the test pages, so it has to survive the save although its
        // neighbours in the same group are removed.
        QVERIFY(editor.photo.HasTag("/Exif/Gps/Latitude"));
    }

    void enumerationsAndTimesAreWrittenFromTheirControls()
    {
        EditorOnPhoto editor("cameras/gps_DSCN0010.jpg");
        auto* reference = editor.Control<QComboBox>("Altitude Ref");
        QCOMPARE(reference->itemText(0), QStringLiteral("(none)"));
        QCOMPARE(reference->currentText(), QStringLiteral("Above sea level"));
        // Looks the entry up by its stored number instead of its text. The same number, 1, is read
        // back from the saved file below.
        reference->setCurrentIndex(reference->findData(1));
        auto* stamp = editor.Control<QTimeEdit>("Time Stamp");
        QCOMPARE(stamp->time(), QTime(14, 27, 7));
        stamp->setTime(QTime(8, 5, 30));
        QVERIFY(editor.dialog.ValidateAndApply());

        editor.photo.SaveEdits(*editor.working);
        CTavVarPtr saved = editor.photo.Open()->GetMetadata()->GetValue(TagId("/Exif/Gps/AltitudeRef"));
        int32_t below = -1;
        QVERIFY(saved && saved->GetAt(below, 0));
        QCOMPARE(below, 1);
        // Compares just the beginning, so whatever the text holds after the seconds does not
        // matter.
        QVERIFY(QString::fromStdString(editor.photo.TagText("/Exif/Gps/TimeStamp")).startsWith("08:05:30"));
    }

    void aFailedOkShowsTheFieldsTabFocusesItBeepsAndWritesNothing()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        editor.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.dialog));
        // A valid edit on the first page, made on purpose: when Altitude on the second page fails,
        // this one must not be written either.
        QTest::keyClicks(editor.Control<QLineEdit>("Artist"), QStringLiteral("Ann"));
        auto* altitude = editor.Control<QLineEdit>("Altitude");
        QTest::keyClicks(altitude, QStringLiteral("high"));
        // Created right before the OK, because its constructor sets the count to zero and so
        // leaves out earlier beeps.
        BeepCounter beeps;
        editor.dialog.accept();
        QVERIFY(editor.dialog.isVisible());
        QCOMPARE(beeps.Count(), 1);
        QCOMPARE(editor.dialog.Tabs()->currentIndex(), 1);
        QCOMPARE(editor.dialog.focusWidget(), altitude);
        // The rejected text is selected, so that typing replaces it at once.
        QCOMPARE(altitude->selectedText(), QStringLiteral("high"));
        QVERIFY(ChangedIds(*editor.working).empty());

        // Reverting a field after the failure keeps it out of the next OK's writes.
        editor.dialog.Tabs()->setCurrentIndex(0);
        editor.Control<QToolButton>("Revert Artist")->click();
        Retype(altitude, QStringLiteral("12"));
        editor.dialog.accept();
        QVERIFY(!editor.dialog.isVisible());
        // Artist was typed and then reverted, so only Altitude may be marked. A value remembered
        // from the failed OK would show up here as a second id.
        QCOMPARE(ChangedIds(*editor.working), std::vector<uint32_t>{TagId("/Exif/Gps/Altitude")});
    }

    void cancelLeavesTheWorkingCopyAlone()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        QTest::keyClicks(editor.Control<QLineEdit>("Artist"), QStringLiteral("Ann"));
        editor.dialog.reject();
        QCOMPARE(editor.dialog.result(), int(QDialog::Rejected));
        QVERIFY(ChangedIds(*editor.working).empty());
        // Checks more than the status: cancelling must not even leave a new entry for the tag the
        // photo lacks.
        QVERIFY(!editor.working->FindEntry(TagId("/Exif/Image/Artist")));
    }

    void theEditorWidensItsFieldsButNeverShrinksBelowItsFirstSize()
    {
        EditorOnPhoto editor("cameras/Canon_40D.jpg");
        editor.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.dialog));
        // Taken after the window is exposed, when the layout has settled. All later sizes are
        // measured against it.
        const QSize first = editor.dialog.size();
        auto* artist = editor.Control<QLineEdit>("Artist");
        auto* revert = editor.Control<QToolButton>("Revert Artist");
        const int artistWidth = artist->width();
        const int revertLeft = revert->x();
        editor.dialog.resize(first.width() + 200, first.height() + 50);
        // The layout follows the resize through the event loop, hence the retrying comparison. The
        // line edit takes all 200 extra pixels, while the revert button just moves right by the
        // same 200.
        QTRY_COMPARE(artist->width(), artistWidth + 200);
        QCOMPARE(revert->x(), revertLeft + 200);
        // Asks for less than the first size in both directions. Qt holds a window at its minimum
        // size, so the size must come out as the first one.
        editor.dialog.resize(first.width() - 100, first.height() - 100);
        QCOMPARE(editor.dialog.size(), first);
    }
};

QTEST_MAIN(EditMetadataPropertyDlgTest)
#include "EditMetadataPropertyDlgTest.moc"
