// `tagrove-desktop edit`: only the editor; OK saves as the Properties window does, a failed save
// shows its box, and a file that is no image is refused with one.
#include "desktop/EditCommand.h"

#include "EditorTestSupport.h"
#include "ModalScriptSupport.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace EditorTests;

namespace {

using Arguments = std::vector<std::string>;

// Makes a script step that runs while the editor is open inside RunEdit. It keeps the pointer, not
// a copy of the text, so artist must outlive the step, as the string literals passed here do.
ModalScript::Handler TypeArtistAndConfirm(const char* artist)
{
    return [artist](QWidget& modal) {
        auto* field = FindNamed<QLineEdit>(&modal, QStringLiteral("Artist"));
        QVERIFY(field);
        // Typing then replaces what the photo already had in the field instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(artist));
        modal.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lets Qt Test store the vector in a data column and fetch it again by type.
Q_DECLARE_METATYPE(Arguments)

class EditCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the configuration at a temporary folder, so the user's own settings neither
        // affect the tests nor get changed by them.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void badArgumentsAreAUsageError_data()
    {
        QTest::addColumn<Arguments>("args");
        QTest::newRow("no image") << Arguments{};
        QTest::newRow("two images") << Arguments{"a.jpg", "b.jpg"};
        QTest::newRow("an option") << Arguments{"--tab", "a.jpg"};
    }

    void badArgumentsAreAUsageError()
    {
        QFETCH(Arguments, args);
        // No script is set up, as bad arguments must be turned down before a window opens. The
        // code 2 keeps them apart from an image that cannot be read, which gives 1.
        QCOMPARE(RunEdit(args), 2);
    }

    void okSavesTheEditedFieldIntoThePhoto()
    {
        const PhotoCopy photo("cameras/Canon_40D.jpg");
        // The script has to exist before RunEdit, which does not return until the dialogs have
        // been dealt with.
        ModalScript script({TypeArtistAndConfirm("Ann Example")});
        QCOMPARE(RunEdit(Arguments{"--", photo.Path()}), 0);
        QVERIFY(script.Done());
        QCOMPARE(photo.ExivValue("Exif.Image.Artist"), QStringLiteral("Ann Example"));
    }

    void aFailedSaveShowsItsBoxReopensTheEditorAndLeavesThePhotoAsItWas()
    {
        // Saving this CRW file is expected to fail, which the test needs; its bytes are kept for
        // comparison at the end.
        const PhotoCopy photo("formats/exiv2-canon-powershot-s40.crw");
        const QByteArray original = ReadAll(photo.Path());
        QString message;
        QString shownAgain;
        // The editor comes back with what was typed, so nothing is lost; Cancel then ends the command.
        ModalScript script({TypeArtistAndConfirm("Lost"), KeepMessage(message), [&](QWidget& editor) {
                                shownAgain = FindNamed<QLineEdit>(&editor, QStringLiteral("Artist"))->text();
                                editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                            }});
        // The result is 0 despite the failed save, because the command ends with the user's Cancel
        // in the reopened editor.
        QCOMPARE(RunEdit(Arguments{photo.Path()}), 0);
        QVERIFY(script.Done());
        // KeepMessage gives the box's title and text joined by a bar. Only the start is compared,
        // as the reason after the colon may vary.
        QVERIFY2(message.startsWith(QStringLiteral("Tagrove Free|exiv2-canon-powershot-s40.crw could not be saved: ")),
                 qPrintable(message));
        QCOMPARE(shownAgain, QStringLiteral("Lost"));
        QCOMPARE(ReadAll(photo.Path()), original);
    }

    void aFileThatIsNoImageIsRefusedWithABox()
    {
        QTemporaryDir folder;
        // The name ends in .jpg, so the refusal has to come from the content and not from the
        // extension.
        const QString notImage = folder.filePath(QStringLiteral("notes.jpg"));
        QFile file(notImage);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("just text\n") > 0);
        // Closing flushes the buffered text to disk before RunEdit opens the file.
        file.close();
        QString message;
        ModalScript script({KeepMessage(message)});
        QCOMPARE(RunEdit(Arguments{QFile::encodeName(notImage).toStdString()}), 1);
        QCOMPARE(message, QStringLiteral("Tagrove Free|The metadata of notes.jpg could not be read."));
    }

private:
    // A member, so that the folder lasts for all the tests and is deleted with the test object.
    QTemporaryDir m_config;
};

// Creates a full QApplication, which the editor's widgets need.
QTEST_MAIN(EditCommandTest)
#include "EditCommandTest.moc"
