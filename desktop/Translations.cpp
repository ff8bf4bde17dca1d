#include "desktop/Translations.h"

#include "BuildInfo.h"
#include "core/TavTranslate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// tr() of every class of ours reads the one catalogue that the command line's texts are in too.
class CCatalogueTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        const char* translated = TAVLib::Translate(sourceText);
        return translated == sourceText ? QString() : QString::fromUtf8(translated);
    }

    bool isEmpty() const override { return false; }
};

} // namespace

void InstallTranslations(QCoreApplication& app)
{
    TAVLib::BindTranslations(InstalledLocaleFolder);
    app.installTranslator(new CCatalogueTranslator(&app));
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
}
