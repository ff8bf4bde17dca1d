// The Dolphin page cannot link the library, so its plugin metadata lists the MIME types itself:
// they must be the library's, in its order, and only for local files.
#include "image/ImageTypes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class DolphinPluginMetadataTest : public QObject {
    Q_OBJECT

private slots:
    void pluginOffersThePageForTheLibrarysImageTypesOnLocalFiles()
    {
        QFile file(QStringLiteral(TAGROVE_SOURCE_DIR "/extensions/dolphin/tagrove-properties.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject metadata = QJsonDocument::fromJson(file.readAll()).object();
        QStringList expected;
        for (const SupportedImageType& type : SupportedImageTypes()) {
            const QString mime = QString::fromLatin1(type.mimeType.data(), static_cast<qsizetype>(type.mimeType.size()));
            if (!expected.contains(mime))
                expected << mime;
        }
        QCOMPARE(metadata.value(u"KPlugin").toObject().value(u"MimeTypes").toVariant().toStringList(), expected);
        QCOMPARE(metadata.value(u"X-KDE-Protocols").toVariant().toStringList(), QStringList{QStringLiteral("file")});
    }
};

QTEST_GUILESS_MAIN(DolphinPluginMetadataTest)
#include "DolphinPluginMetadataTest.moc"
