// The program's texts in the user's language: ours from the "tagrove" catalogue, Qt's own (the
// buttons of its dialogs, its context menus) from Qt's.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

class QCoreApplication;

void InstallTranslations(QCoreApplication& app);
// For the commands that run without Qt's application, which would have taken the user's language:
// their messages are in that language too.
void UseUsersLanguage();

// One language's catalogue read from its file, for texts written in every language at once (desktop
// entries' Name[LANG]), whatever the language of the process.
class CMessageCatalogue {
public:
    // Empty when the file cannot be read as a compiled catalogue.
    explicit CMessageCatalogue(const QString& path);

    // The translation, or an empty text when the catalogue has none.
    QString Find(const QByteArray& english) const;

private:
    QHash<QByteArray, QByteArray> m_texts;
};

// The catalogues of every language in the folder the program reads its texts from, by language
// name ("de"), in the order of the names.
std::vector<std::pair<QString, CMessageCatalogue>> AvailableCatalogues();
