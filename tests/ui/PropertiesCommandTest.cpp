// `tagrove-desktop properties`: its arguments and the screenshot modes, offscreen.
#include "shell/PropertiesCommand.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Photo = QStringLiteral(TAGROVE_TEST_DATA "/samples/cameras/Nikon_D70.jpg");

} // namespace

class PropertiesCommandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void badArgumentsAreAUsageError_data();
    void badArgumentsAreAUsageError();
    void screenshotsArePaintedWindows_data();
    void screenshotsArePaintedWindows();
    void anUnknownTabIsAnError();

private:
    QTemporaryDir m_config;
};

void PropertiesCommandTest::initTestCase()
{
    // None of the user's settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void PropertiesCommandTest::badArgumentsAreAUsageError_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no image") << QStringList{};
    QTest::newRow("two images") << QStringList{Photo, Photo};
    QTest::newRow("unknown option") << QStringList{"--size", Photo};
    QTest::newRow("option without value") << QStringList{Photo, "--screenshot"};
    QTest::newRow("both screenshots") << QStringList{"--screenshot", "a.png", "--screenshot-editor", "b.png", Photo};
}

void PropertiesCommandTest::badArgumentsAreAUsageError()
{
    QFETCH(QStringList, args);
    QCOMPARE(RunProperties(args), 2);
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
    QCOMPARE(RunProperties({mode, out, "--tab", "Xmp", Photo}), 0);
    const QImage shot(out);
    QVERIFY(!shot.isNull());
    // Painted means more than one colour: text and frames on the window's background.
    const QRgb background = shot.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < shot.height() && !drawn; y += 3)
        for (int x = 0; x < shot.width() && !drawn; x += 3)
            drawn = shot.pixel(x, y) != background;
    QVERIFY(drawn);
}

void PropertiesCommandTest::anUnknownTabIsAnError()
{
    QTemporaryDir folder;
    QCOMPARE(RunProperties({"--screenshot", folder.filePath("shot.png"), "--tab", "Iptc", Photo}), 1);
    QVERIFY(!QFile::exists(folder.filePath("shot.png")));
}

QTEST_MAIN(PropertiesCommandTest)
#include "PropertiesCommandTest.moc"
