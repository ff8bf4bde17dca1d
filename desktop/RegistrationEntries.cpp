/*
 * Generates the paths and contents of the menu entries for each file manager; apart from reading
 * the help resources it touches no files and leaves the writing to its callers. MenuCommands
 * flattens the context menu into one ordered list, and each generator turns that list into its own
 * format. Every command line has the same shape, the binary followed by "invoke", the command's
 * name, "--" and the files, but is quoted by the rules of the format that holds it. Desktop
 * entries carry all languages through LocalizedKey, while scripts and actions get the one language
 * InUsersLanguage yields.
 */
#include "desktop/RegistrationEntries.h"

#include "BuildInfo.h"
#include "core/TavTranslate.h"
#include "desktop/CommandLines.h"
#include "desktop/DesktopSettings.h"
#include "desktop/ShellMenu.h"
#include "desktop/Translations.h"
#include "image/ImageTypes.h"

#include <QDirIterator>
#include <QFile>

#include <functional>

namespace {

const QString IconName = QStringLiteral("image-x-generic");
// ThunarAction writes this prefix and IsOwnThunarActionId compares against it. With a changed
// prefix, actions from an earlier registration would no longer be recognized.
const QString ThunarIdPrefix = QStringLiteral("tagrove-");
// The help page and the pictures it shows.
const QString HelpResources = QStringLiteral(":/help");
// Held in English because LocalizedKey writes this text as the plain key and also looks it up in
// each catalogue.
constexpr const char* PropertiesName = TAVLib::ToTranslate("Tagrove Free Properties");
constexpr const char* PropertiesComment = TAVLib::ToTranslate("Show and edit the metadata of a photo");

// One command of the menu where a file manager places it, in English.
struct MenuCommand {
    QString submenu; // empty at the top level
    QString label;
    ShellCommand command;
    bool separatorBefore; // within its submenu
};

using Catalogues = std::vector<std::pair<QString, CMessageCatalogue>>;

// The text in the language of the user who registers.
QString InUsersLanguage(const QString& english) { return QString::fromUtf8(TAVLib::Translate(english.toUtf8().constData())); }

// A key of a desktop entry in English, followed by the key in each language that has the text, which
// the desktop picks from by the user's language.
QByteArray LocalizedKey(const QByteArray& key, const QString& english, const Catalogues& catalogues)
{
    // A catalogue without the text adds no line, and the desktop then falls back on the plain key.
    // The result ends in a newline, so callers append the next key directly.
    QByteArray lines = key + '=' + english.toUtf8() + '\n';
    for (const auto& [language, catalogue] : catalogues)
        if (const QString text = catalogue.Find(english.toUtf8()); !text.isEmpty())
            lines += key + '[' + language.toUtf8() + "]=" + KeyFileEscaped(text.toUtf8()) + '\n';
    return lines;
}

// The menu's commands in order; separators become flags because few file managers can show them.
std::vector<MenuCommand> MenuCommands()
{
    // The menu gives five commands: XML and CSV under Export, the same under Import, then Clear at
    // the top level. Only the two CSV entries get separatorBefore, since a separator at the top
    // level is dropped.
    std::vector<MenuCommand> commands;
    const std::function<void(const ShellMenu&, const QString&)> walk = [&](const ShellMenu& menu, const QString& submenu) {
        bool separator = false;
        for (const ShellMenuItem& item : menu) {
            if (item.kind == ShellMenuItem::Kind::Separator) {
                separator = true;
                continue;
            }
            if (item.kind == ShellMenuItem::Kind::Popup)
                walk(item.children, QString::fromStdString(item.text));
            else
                commands.push_back({submenu, QString::fromStdString(item.text), static_cast<ShellCommand>(item.id),
                                    separator && !submenu.isEmpty()});
            // The flag belongs to the item right after the separator, so it is cleared once a
            // command or popup has been handled.
            separator = false;
        }
    };
    // Counting from 0 makes each item's id equal to its ShellCommand value, which the cast in walk
    // relies on.
    walk(BuildContextMenu(0), QString());
    return commands;
}

// File names and Thunar's submenu paths cannot hold '/': DIVISION SLASH looks the same.
QString WithoutSlashes(QString text) { return text.replace(u'/', QChar(0x2215)); }

// The name does not depend on the language, so it also serves as the action id in Dolphin, the
// file name in Nemo and the unique id in Thunar.
QString CommandName(ShellCommand command) { return QString::fromLatin1(NameOf(command)); }

// Several extensions can share a MIME type, so repeats are dropped. The search includes the
// closing semicolon, which keeps a type from being taken for a longer one that begins the same
// way.
QByteArray MimeTypeList()
{
    QByteArray list;
    for (const SupportedImageType& type : SupportedImageTypes()) {
        const QByteArray mime = QByteArray(type.mimeType.data(), static_cast<qsizetype>(type.mimeType.size())) + ';';
        if (!list.contains(mime))
            list += mime;
    }
    return list;
}

// Both cases: some file managers compare names case-sensitively.
QStringList ExtensionsInBothCases()
{
    QStringList extensions;
    for (const SupportedImageType& type : SupportedImageTypes()) {
        // substr(1) drops the leading dot: ".jpg" gives "jpg" and "JPG". Mixed forms such as "Jpg"
        // are not listed.
        const QString lower = QString::fromLatin1(type.extension.substr(1));
        extensions << lower << lower.toUpper();
    }
    return extensions;
}

// The blanks at both ends let callers put the binary before and the file placeholder after. "--"
// ends the options, so that a file name beginning with a dash is still taken as a file.
QByteArray InvokeArguments(ShellCommand command) { return " invoke " + CommandName(command).toLatin1() + " -- "; }

// Two layers, in this order: the binary is quoted for Exec, then the whole value is escaped for
// the key file, because a reader undoes the key file's escapes before it splits the command. The
// arguments stay unquoted so that %F and %f remain field codes.
QByteArray DesktopExec(const std::string& binary, const QByteArray& arguments)
{
    return KeyFileEscaped(DesktopExecQuoted(QByteArray::fromStdString(binary)) + arguments);
}

// Dolphin: X-KDE-Submenu names the submenu of a whole file, so each submenu is a file of its own.
std::vector<InstalledFile> DolphinServiceMenus(const std::string& binary, const QString& dataHome,
                                               const Catalogues& catalogues)
{
    std::vector<InstalledFile> files;
    const std::vector<MenuCommand> commands = MenuCommands();
    // Each round takes one run of neighbouring commands with the same submenu; a command at the
    // top level is a run of its own. Commands 0 and 1 (Export), 2 and 3 (Import) and 4 (Clear)
    // thus give three files. This needs the commands of a submenu to be adjacent, as MenuCommands
    // leaves them.
    for (size_t first = 0; first < commands.size();) {
        size_t last = first;
        while (last + 1 < commands.size() && commands[last + 1].submenu == commands[first].submenu
               && !commands[first].submenu.isEmpty())
            ++last;
        QByteArray actions;
        QByteArray sections;
        for (size_t i = first; i <= last; ++i) {
            const QByteArray id = CommandName(commands[i].command).toLatin1();
            // For Export the list becomes "export-xml;_SEPARATOR_;export-csv;". Each id must match
            // the name of its Desktop Action section below.
            actions += (commands[i].separatorBefore ? "_SEPARATOR_;" : "") + id + ';';
            sections += "\n[Desktop Action " + id + "]\n" + LocalizedKey("Name", commands[i].label, catalogues)
                        + "Icon=" + IconName.toLatin1()
                        + "\nExec=" + DesktopExec(binary, InvokeArguments(commands[i].command) + "%F") + '\n';
        }
        const MenuCommand& head = commands[first];
        QByteArray content = "[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType="
                             + MimeTypeList() + "\nActions=" + actions + '\n';
        // This key belongs to the [Desktop Entry] group, so it has to come before the action
        // sections, which are gathered apart and appended last.
        if (!head.submenu.isEmpty())
            content += LocalizedKey("X-KDE-Submenu", head.submenu, catalogues);
        // The first word of the English text names the file: "Export Exif/Iptc Info" gives
        // tagrove-export.desktop. The path is therefore the same in every language, but two groups
        // that begin with the same word would collide.
        const QString stem = (head.submenu.isEmpty() ? head.label : head.submenu).section(u' ', 0, 0).toLower();
        files.push_back({dataHome + QStringLiteral("/kio/servicemenus/tagrove-%1.desktop").arg(stem),
                         content + sections, true});
        first = last + 1;
    }
    return files;
}

// Nautilus: scripts in a folder of ours, submenus as subfolders; the files arrive as arguments.
std::vector<InstalledFile> NautilusScripts(const std::string& binary, const QString& dataHome)
{
    std::vector<InstalledFile> files;
    const QString folder = dataHome + QStringLiteral("/nautilus/scripts/Tagrove/");
    for (const MenuCommand& command : MenuCommands()) {
        const QString label = InUsersLanguage(command.label);
        // Nautilus shows file names as menu entries. Slashes inside the submenu's text are
        // replaced first, so that the one added here is the only separator: in English, the folder
        // "Export Exif∕Iptc Info" holding "XML".
        const QString name = command.submenu.isEmpty() ? WithoutSlashes(label)
                                                       : WithoutSlashes(InUsersLanguage(command.submenu)) + u'/' + label;
        // "$@" hands over each selected file as one argument, even with blanks in its name.
        // Nautilus lists only executable files as scripts.
        files.push_back({folder + name,
                         "#!/bin/sh\nexec " + ShellQuoted(QByteArray::fromStdString(binary))
                             + InvokeArguments(command.command) + "\"$@\"\n",
                         true});
    }
    return files;
}

// Nemo: no submenus, so "Submenu: Entry" names; Exec is split without a shell.
std::vector<InstalledFile> NemoActions(const std::string& binary, const QString& dataHome)
{
    std::vector<InstalledFile> files;
    for (const MenuCommand& command : MenuCommands()) {
        const QString label = InUsersLanguage(command.label);
        const QString name =
            command.submenu.isEmpty() ? label : InUsersLanguage(command.submenu) + QStringLiteral(": ") + label;
        // Percent signs are doubled in the binary's path alone, before %F is appended; doubling
        // afterwards would turn the placeholder into plain text. Escaping for the key file comes
        // last, over the whole value.
        const QByteArray exec =
            KeyFileEscaped(PercentDoubled(ShellQuoted(QByteArray::fromStdString(binary))) + InvokeArguments(command.command)
                           + "%F");
        const QByteArray content = "[Nemo Action]\nName=" + name.toUtf8() + "\nComment=Tagrove Free\nExec=" + exec
                                   + "\nIcon-Name=" + IconName.toLatin1() + "\nSelection=notnone\nExtensions="
                                   + ExtensionsInBothCases().join(u';').toLatin1() + ";\n";
        files.push_back({dataHome + QStringLiteral("/nemo/actions/tagrove-%1.nemo_action").arg(CommandName(command.command)),
                         content, false});
    }
    return files;
}

// Compares the text of the paths, so the same program reached through another path does not count
// as installed.
bool IsInstalledBinary(const std::string& binary) { return binary == InstalledDesktopBinary; }

// Never a default viewer: no InitialPreference, and hidden from KDE, whose file managers rank every
// application of a MIME type and would put this one first when no viewer claims a preference (the
// Dolphin page replaces it there). KDE counts a session without XDG_CURRENT_DESKTOP as KDE.
// packaged: the package's entry, with the program's own icon and no file types.
InstalledFile PropertiesEntry(const std::string& binary, const QString& dataHome, bool packaged,
                              const Catalogues& catalogues)
{
    // %f passes a single file, unlike the %F of the menu commands. The optional MimeType piece
    // brings its own leading newline, so leaving it out leaves no blank line.
    const QByteArray content = "[Desktop Entry]\nType=Application\n"
                               + LocalizedKey("Name", QString::fromUtf8(PropertiesName), catalogues)
                               + LocalizedKey("Comment", QString::fromUtf8(PropertiesComment), catalogues)
                               + "Icon=" + (packaged ? QByteArrayLiteral("tagrove") : IconName.toLatin1()) + "\nExec="
                               + DesktopExec(binary, " properties %f")
                               + (packaged ? QByteArray() : "\nMimeType=" + MimeTypeList())
                               + "\nNoDisplay=true\nNotShowIn=KDE;\nTerminal=false\n";
    return {dataHome + QStringLiteral("/applications/tagrove-properties.desktop"), content, false};
}

QString ThunarAction(const std::string& binary, const MenuCommand& command)
{
    QStringList patterns;
    for (const QString& extension : ExtensionsInBothCases())
        patterns << QStringLiteral("*.") + extension;
    // The path is quoted for the shell and its percent signs doubled before %F is added. Escaping
    // for XML happens only when the finished line goes into the action.
    const QString commandLine = QString::fromUtf8(PercentDoubled(ShellQuoted(QByteArray::fromStdString(binary)))
                                                  + InvokeArguments(command.command))
                                + QStringLiteral("%F");
    QString action = QStringLiteral("<action>\n\t<icon>%1</icon>\n\t<name>%2</name>\n")
                         .arg(IconName, InUsersLanguage(command.label).toHtmlEscaped());
    if (!command.submenu.isEmpty())
        action += QStringLiteral("\t<submenu>%1</submenu>\n")
                      .arg(WithoutSlashes(InUsersLanguage(command.submenu)).toHtmlEscaped());
    // Passing all three values to one arg call fills the markers in a single pass, so a percent
    // sign and digit in the command line is not mistaken for a marker. The two file classes are
    // needed together, as not every supported type need count as an image in Thunar.
    return action
           + QStringLiteral("\t<unique-id>%1</unique-id>\n\t<command>%2</command>\n\t<description>Tagrove Free</description>\n"
                            "\t<patterns>%3</patterns>\n\t<image-files/>\n\t<other-files/>\n</action>\n")
                 .arg(ThunarIdPrefix + CommandName(command.command), commandLine.toHtmlEscaped(), patterns.join(u';'));
}

} // namespace

QString InstallFolder(const QString& dataHome) { return dataHome + QStringLiteral("/tagrove"); }

// Has to agree with BuildInstalledFiles, which copies the help page under dataHome in just the
// case where this returns that folder.
QString RegisteredHelpFolder(const std::string& binary, const QString& dataHome)
{
    return IsInstalledBinary(binary) ? InstalledHelpFolder() : InstallFolder(dataHome);
}

std::vector<InstalledFile> BuildInstalledFiles(const std::string& binary, const QString& dataHome, bool withScripts,
                                               bool withNemoActions)
{
    const Catalogues catalogues = AvailableCatalogues();
    std::vector<InstalledFile> files = DolphinServiceMenus(binary, dataHome, catalogues);
    // A group that is switched off contributes an empty list, so its files are missing from the
    // result.
    for (auto&& group : {withScripts ? NautilusScripts(binary, dataHome) : std::vector<InstalledFile>(),
                         withNemoActions ? NemoActions(binary, dataHome) : std::vector<InstalledFile>()})
        files.insert(files.end(), group.begin(), group.end());
    files.push_back(PropertiesEntry(binary, dataHome, false, catalogues));
    if (IsInstalledBinary(binary))
        return files;
    // The part after ":/help" is kept, with its slash and subfolders, so links between the page
    // and its pictures still hold: ":/help/img/a.png" goes to "/img/a.png" below the install
    // folder.
    for (QDirIterator help(HelpResources, QDir::Files, QDirIterator::Subdirectories); help.hasNext();) {
        QFile file(help.next());
        if (file.open(QIODevice::ReadOnly))
            files.push_back({InstallFolder(dataHome) + help.filePath().mid(HelpResources.size()), file.readAll(), false});
    }
    return files;
}

std::vector<InstalledFile> BuildPackagedFiles(const std::string& binary, const QString& dataDir)
{
    const Catalogues catalogues = AvailableCatalogues();
    std::vector<InstalledFile> files = DolphinServiceMenus(binary, dataDir, catalogues);
    // Has the same file name as the entry for a single user, so by the XDG lookup order the one in
    // the user's data folder takes its place.
    files.push_back(PropertiesEntry(binary, dataDir, true, catalogues));
    return files;
}

// Returns the bare blocks without an enclosing root element, so they can be placed among a user's
// other actions.
QString BuildThunarActions(const std::string& binary)
{
    QString actions;
    for (const MenuCommand& command : MenuCommands())
        actions += ThunarAction(binary, command);
    return actions;
}

bool IsOwnThunarActionId(const QString& uniqueId)
{
    // Compares whole ids rather than the prefix, so a user's own action called "tagrove-something"
    // is not claimed. Renaming a command would leave its earlier action unrecognized.
    for (const ShellCommandName& command : ShellCommandNames())
        if (uniqueId == ThunarIdPrefix + QString::fromLatin1(command.name))
            return true;
    return false;
}
