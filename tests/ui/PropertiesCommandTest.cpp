// `tagrove-desktop properties`: its arguments and the screenshot modes, offscreen.
#include "desktop/DesktopSettings.h"
#include "desktop/PropertiesCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMetaType>
#include <QTemporaryDir>
#include <QTest>

namespace {

const std::string Photo = TAGROVE_TEST_DATA "/samples/cameras/Nikon_D70.jpg";

using Arguments = std::vector<std::string>;

int Run(const Arguments& args) { return RunProperties(args); }

} // namespace

// The macro specialises a Qt template at global scope, so it stands outside the unnamed namespace.
// It lets addColumn and QFETCH carry an argument list.
Q_DECLARE_METATYPE(Arguments)

class PropertiesCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badArgumentsAreAUsageError_data();
    void badArgumentsAreAUsageError();
    void screenshotsArePaintedWindows_data();
    void screenshotsArePaintedWindows();
    void anUnknownTabIsAnError();
    void anImageNamedLikeAnOptionOpensAfterTheEndOfOptions();
    void theFamilyChosenLastIsKeptBesideEveryOtherSetting();

private:
    // Lives as long as the test object, so the settings folder outlasts each test and is deleted
    // at the end.
    QTemporaryDir m_config;
};

// Qt Test runs this before the other slots, so the variable is set before a command or a settings
// call here can look up its path.
void PropertiesCommandTest::initTestCase()
{
    // None of the user's settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void PropertiesCommandTest::badArgumentsAreAUsageError_data()
{
    QTest::addColumn<Arguments>("args");
    QTest::newRow("no image") << Arguments{};
    QTest::newRow("two images") << Arguments{Photo, Photo};
    QTest::newRow("unknown option") << Arguments{"--size", Photo};
    // The option comes last, so no word is left to be its file name.
    QTest::newRow("option without value") << Arguments{Photo, "--screenshot"};
    QTest::newRow("both screenshots") << Arguments{"--screenshot", "a.png", "--screenshot-editor", "b.png", Photo};
}

void PropertiesCommandTest::badArgumentsAreAUsageError()
{
    QFETCH(Arguments, args);
    // 2 stands for arguments that cannot be understood; a well-formed call that fails later gives
    // 1, as with the unknown tab below.
    QCOMPARE(Run(args), 2);
}

void PropertiesCommandTest::screenshotsArePaintedWindows_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("window") << "--screenshot";
    QTest::newRow("editor") << "--screenshot-editor";
}

void PropertiesCommandTest::screenshotsArePaintedWindows()
{
    QFETCH(QString, mode);
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("shot.png"));
    QCOMPARE(Run({mode.toStdString(), out.toStdString(), "--tab", "Xmp", Photo}), 0);
    const QImage shot(out);
    QVERIFY(!shot.isNull());
    // Painted means more than one colour: text and frames on the window's background.
    const QRgb background = shot.pixel(0, 0);
    bool drawn = false;
    // Every third pixel in both directions is enough to meet text or a frame, and both loops end
    // at the first pixel that differs from the corner.
    for (int y = 0; y < shot.height() && !drawn; y += 3)
        for (int x = 0; x < shot.width() && !drawn; x += 3)
            drawn = shot.pixel(x, y) != background;
    QVERIFY(drawn);
}

void PropertiesCommandTest::anUnknownTabIsAnError()
{
    QTemporaryDir folder;
    // The arguments parse, so this is status 1 and not 2. The check after it makes sure that no
    // picture of another tab is left behind.
    QCOMPARE(Run({"--screenshot", folder.filePath("shot.png").toStdString(), "--tab", "Iptc", Photo}), 1);
    QVERIFY(!QFile::exists(folder.filePath("shot.png")));
}

void PropertiesCommandTest::anImageNamedLikeAnOptionOpensAfterTheEndOfOptions()
{
    QTemporaryDir folder;
    QVERIFY(QFile::copy(QString::fromStdString(Photo), folder.filePath(QStringLiteral("--tab"))));
    const QString out = folder.filePath(QStringLiteral("shot.png"));
    const QString before = QDir::currentPath();
    // The bare name "--tab" finds the copy only from inside its folder; a full path would not look
    // like an option. The output path stays absolute.
    QVERIFY(QDir::setCurrent(folder.path()));
    const int status = Run({"--screenshot", out.toStdString(), "--", "--tab"});
    // Restored before the status is compared, because a failing QCOMPARE returns at once and would
    // leave later tests in a folder that is about to be deleted.
    QDir::setCurrent(before);
    QCOMPARE(status, 0);
    QVERIFY(!QImage(out).isNull());
}

void PropertiesCommandTest::theFamilyChosenLastIsKeptBesideEveryOtherSetting()
{
    const QString path = DesktopSettingsPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nRecycleReplacedFile=true\n\n[Thunar]\nWidth=640\n");
    file.close();
    // The file has no family yet, so the "Exif" read further down can only come from
    // WriteChosenFamily.
    QVERIFY(ReadDesktopSettings().family.isEmpty());

    WriteChosenFamily(QStringLiteral("Exif"));

    const DesktopSettings settings = ReadDesktopSettings();
    QCOMPARE(settings.family, QStringLiteral("Exif"));
    QVERIFY(settings.recycleReplacedFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw text is read because DesktopSettings would not show whether the foreign [Thunar]
    // section survived the write.
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("[Page]\nFamily=Exif\n") && text.contains("[Thunar]\nWidth=640\n"), text.constData());
    QCOMPARE(ViewerSettingsFrom(settings).family, QStringLiteral("Exif"));
    // The configuration folder is shared by all tests of this class, so the file must not stay.
    QVERIFY(QFile::remove(path));
}

QTEST_MAIN(PropertiesCommandTest)
#include "PropertiesCommandTest.moc"
