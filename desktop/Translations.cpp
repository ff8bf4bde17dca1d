/*
 * Supplies texts in the user's language by two routes. Lookups by the process go through
 * TAVLib::Translate, which Qt reaches by way of CCatalogueTranslator, while a second translator
 * loads Qt's own texts. CMessageCatalogue instead parses one compiled catalogue into a hash,
 * whatever the current locale, and AvailableCatalogues builds one per language folder.
 */
#include "desktop/Translations.h"

#include "BuildInfo.h"
#include "core/TavTranslate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtEndian>

#include <clocale>

namespace {

// tr() of every class of ours reads the one catalogue that the command line's texts are in too.
class CCatalogueTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // Getting the same pointer back counts as untranslated; the null QString makes Qt ask the
        // next translator and in the end show the source text.
        const char* translated = TAVLib::Translate(sourceText);
        return translated == sourceText ? QString() : QString::fromUtf8(translated);
    }

    // The base class has no file loaded and would report itself empty, and Qt announces no
    // language change for an empty translator.
    bool isEmpty() const override { return false; }
};

constexpr quint32 kMoMagic = 0x950412de;
const QString kCatalogueFile = QStringLiteral("LC_MESSAGES/tagrove.mo");

} // namespace

void InstallTranslations(QCoreApplication& app)
{
    TAVLib::BindTranslations(InstalledLocaleFolder);
    app.installTranslator(new CCatalogueTranslator(&app));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}

// A compiled catalogue: a header of 32-bit words (magic, revision, count, offsets of the tables of
// originals and of translations), each table a length and an offset per text.
CMessageCatalogue::CMessageCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    const auto size = static_cast<quint64>(data.size());
    if (size < 20)
        return;
    const bool bigEndian = qFromBigEndian<quint32>(data.constData()) == kMoMagic;
    if (!bigEndian && qFromLittleEndian<quint32>(data.constData()) != kMoMagic)
        return;
    const auto word = [&](quint64 at) -> quint64 {
        // A word past the end reads as size + 1, a value that both checks in text() refuse.
        if (at + 4 > size)
            return size + 1;
        return bigEndian ? qFromBigEndian<quint32>(data.constData() + at) : qFromLittleEndian<quint32>(data.constData() + at);
    };
    const auto text = [&](quint64 table, quint64 index, QByteArray& out) {
        const quint64 length = word(table + 8 * index), offset = word(table + 8 * index + 4);
        // Length is tested first so that size - length cannot wrap. With size 100 and length 30,
        // offset 70 passes and 71 fails.
        if (length > size || offset > size - length)
            return false;
        out = data.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
        return true;
    };
    const quint64 count = word(8), originals = word(12), translations = word(16);
    for (quint64 i = 0; i < count && i < size; ++i) {
        QByteArray english, translated;
        if (!text(originals, i, english) || !text(translations, i, translated))
            return;
        // The empty original holds the catalogue's own header, and an empty translation means the
        // text is untranslated.
        if (!english.isEmpty() && !translated.isEmpty())
            m_texts.insert(english, translated);
    }
}

QString CMessageCatalogue::Find(const QByteArray& english) const
{
    return QString::fromUtf8(m_texts.value(english));
}

void UseUsersLanguage()
{
    // Only messages follow the environment; number formatting keeps its current locale.
    std::setlocale(LC_MESSAGES, "");
    TAVLib::BindTranslations(InstalledLocaleFolder);
}

std::vector<std::pair<QString, CMessageCatalogue>> AvailableCatalogues()
{
    std::vector<std::pair<QString, CMessageCatalogue>> catalogues;
    const QDir folder(QFile::decodeName(QByteArray::fromStdString(TAVLib::TranslationsFolder())));
    for (const QString& language : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder.filePath(language + u'/' + kCatalogueFile);
        if (QFileInfo::exists(path))
            catalogues.emplace_back(language, CMessageCatalogue(path));
    }
    return catalogues;
}
