// Every window walked with the Tab key as a keyboard user does: each control it reaches has a name
// that assistive tools read, and read-only fields do not claim to be editable.
#include "EditorTestSupport.h"

#include "ui/editor/EditDateTimeDlg.h"
#include "ui/editor/EditGpsCoordDlg.h"
#include "ui/editor/EditMetadataPropertyDlg.h"
#include "ui/viewer/PropertiesSheet.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace TAVLib;
using namespace EditorTests;

namespace {

const QString Samples = QStringLiteral(TAGROVE_TEST_DATA "/samples/");

// The controls the Tab key reaches, in order, starting from the window's first one.
QList<QWidget*> TabStops(QWidget& window)
{
    QList<QWidget*> stops;
    QWidget* start = window.nextInFocusChain();
    for (QWidget* each = start;; each = each->nextInFocusChain()) {
        const bool reachable = (each->focusPolicy() & Qt::TabFocus) && each->isEnabled() &&
                               each->isVisibleTo(&window) && !each->focusProxy();
        if (reachable && !stops.contains(each))
            stops << each;
        if (each->nextInFocusChain() == start || stops.size() > 500)
            break;
    }
    return stops;
}

QString Describe(QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// The reached controls that a screen reader would announce without a name.
QStringList Unnamed(QWidget& window)
{
    QStringList unnamed;
    for (QWidget* stop : TabStops(window)) {
        if (AccessibleName(stop).trimmed().isEmpty())
            unnamed << Describe(stop);
    }
    return unnamed;
}

void Show(QWidget& window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTagRegistry(); }

    void everyControlOfThePropertiesWindowHasAName()
    {
        CPropertiesSheet sheet(Samples + QStringLiteral("cameras/gps_DSCN0010.jpg"), {});
        Show(sheet);
        QCOMPARE(Unnamed(sheet), QStringList());
        QVERIFY(TabStops(sheet).size() >= 5);
    }

    void everyControlOfEveryEditorPageHasANameAndReadOnlyFieldsAreNotEditable()
    {
        PhotoCopy photo("cameras/gps_DSCN0010.jpg");
        const CTavImagePtr image = photo.Open();
        const CTavMetadataPtr working = WorkingCopy(*image);
        CEditMetadataPropertyDlg editor(*working);
        Show(editor);
        QCOMPARE(AccessibleName(editor.Tabs()), QStringLiteral("Editor pages"));
        for (int page = 0; page < editor.Tabs()->count(); ++page) {
            editor.Tabs()->setCurrentIndex(page);
            QCOMPARE(Unnamed(editor), QStringList());
        }
        int readOnly = 0;
        for (QLineEdit* edit : editor.findChildren<QLineEdit*>()) {
            // The fields themselves, not the line edits inside the time pickers.
            if (!edit->objectName().startsWith(QStringLiteral("/Exif/")))
                continue;
            const QAccessible::State state = QAccessible::queryAccessibleInterface(edit)->state();
            QVERIFY2(state.editable != edit->isReadOnly(), qPrintable(AccessibleName(edit)));
            QCOMPARE(bool(state.readOnly), edit->isReadOnly());
            readOnly += edit->isReadOnly();
        }
        QCOMPARE(readOnly, 5);
    }

    void everyControlOfTheDateAndCoordinateDialogsHasAName()
    {
        CEditDateTimeDlg dates;
        Show(dates);
        QCOMPARE(Unnamed(dates), QStringList());
        CEditGpsCoordDlg coordinates(CoordinateAxis::Latitude);
        coordinates.SetMode(CEditGpsCoordDlg::DegMinSec);
        Show(coordinates);
        QCOMPARE(Unnamed(coordinates), QStringList());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
