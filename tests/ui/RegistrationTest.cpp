// register / unregister in a temporary home, and the installed command lines run the way each file
// manager runs them, on files with awkward names.
#include "ShellTestSupport.h"

#include "BuildInfo.h"
#include "desktop/DesktopSettings.h"
#include "desktop/Registration.h"
#include "desktop/RegistrationEntries.h"
#include "desktop/ShellResults.h"
#include "desktop/ThunarActions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

using namespace TAVLib;

namespace {

// A user's own actions file with details that a careless rewrite would lose: a comment between
// actions, an escaped ampersand, empty elements and tab indentation. Tests compare the file with
// this text character for character after the entries are taken out again.
const QString UserActions = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<actions>\n"
    "<action>\n\t<icon>utilities-terminal</icon>\n\t<name>Ouvrir un terminal ici</name>\n"
    "\t<unique-id>1700000000000000-1</unique-id>\n\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Mon action</description>\n\t<patterns>*</patterns>\n\t<directories/>\n</action>\n"
    "<!-- kept as written -->\n"
    "<action>\n\t<icon></icon>\n\t<name>Count &amp; show</name>\n\t<unique-id>1700000000000000-2</unique-id>\n"
    "\t<command>wc -l %F</command>\n\t<description></description>\n\t<patterns>*.txt</patterns>\n\t<text-files/>\n</action>\n"
    "</actions>\n");

// What init() puts into the system-wide configuration folder. Its id 1-1 shows whether a new user
// file was started from this one.
const QString SeedActions = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n\t<unique-id>1-1</unique-id>\n\t<command>exo-open %f</command>\n"
    "\t<description>Example</description>\n\t<patterns>*</patterns>\n\t<directories/>\n</action>\n</actions>\n");

// The ids are "tagrove-" followed by the command name, the same form RunEntry() builds to look up
// a Thunar command. A renamed command must change in both places.
const QStringList OwnIds{QStringLiteral("tagrove-export-xml"), QStringLiteral("tagrove-export-csv"),
                         QStringLiteral("tagrove-import-xml"), QStringLiteral("tagrove-import-csv"),
                         QStringLiteral("tagrove-clear")};

// File names a file manager hands over as they are.
const QStringList AwkwardNames{QStringLiteral("with space.jpg"), QStringLiteral("quote'single\"double.jpg"),
                               QStringLiteral("dollar $HOME.jpg"),  QStringLiteral("back`id`tick.jpg"),
                               QStringLiteral("-dash.jpg"),         QStringLiteral("new\nline.jpg"),
                               QStringLiteral("percent %F #.jpg")};

// Returns an empty array for a file that cannot be opened as well as for an empty one, so a test
// that must tell the two apart has to check for existence too.
QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders and replaces what the file held. The result of mkpath is not
// looked at because a missing folder makes the open fail, and a short write also gives false.
bool WriteText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Every file and folder below root with its content, to compare a tree before and after.
std::map<QString, QByteArray> Snapshot(const QString& root)
{
    std::map<QString, QByteArray> tree;
    // Hidden entries are needed because the home's content sits below .local, .config and .cache.
    // Folders are listed too, so an empty folder left behind still shows up as a difference.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree[path] = it.fileInfo().isDir() ? QByteArray("<folder>") : Content(path);
    }
    return tree;
}

// A key file's groups as key -> unescaped value.
std::map<QString, std::map<QString, QByteArray>> ReadKeyFile(const QString& path)
{
    // Undoes only the key file's own escaping; the quoting inside Exec is a second layer left to
    // ExpandDesktopExec() or SplitLikeGlib(). For example, "\\$x" with two backslashes in the file
    // becomes "\$x" here, and the Exec parser then turns that into $x. A repeated key keeps its
    // last value, and lines without a key before the equals sign are skipped.
    std::map<QString, std::map<QString, QByteArray>> groups;
    QString group;
    for (const QByteArray& line : Content(path).split('\n')) {
        if (line.startsWith('[')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
        } else if (const qsizetype equals = line.indexOf('='); equals > 0) {
            QByteArray value;
            const QByteArray raw = line.mid(equals + 1);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // A backslash at the very end of the value has nothing to escape and stays as it
                // is.
                if (raw[i] != '\\' || i + 1 == raw.size()) {
                    value += raw[i];
                    continue;
                }
                const char escaped = raw[++i];
                // A character without a special meaning stands for itself, which is also how a
                // doubled backslash becomes a single one.
                value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped == 's' ? ' ' : escaped;
            }
            groups[group][QString::fromUtf8(line.left(equals))] = value;
        }
    }
    return groups;
}

// Exec split as the Desktop Entry rules say: "quoted" arguments with \" \` \$ \\ escaped; %F is
// every file as an argument of its own, %% a percent sign.
QStringList ExpandDesktopExec(const QByteArray& exec, const QStringList& files)
{
    // Only %F is replaced. A %f stays in the result as written, and the tests of the properties
    // entry rely on that: "/a b/t" properties %f gives the three arguments /a b/t, properties and
    // %f. With no files, %F adds no argument at all.
    QStringList args;
    qsizetype i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        QByteArray arg;
        if (exec[i] == '"') {
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (exec[i] == '\\' && i + 1 < exec.size())
                    ++i;
                arg += exec[i];
            }
            // Steps over the closing quote. The argument ends there even if no space follows,
            // unlike in a shell, where adjoining text would be joined to it.
            ++i;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i)
                arg += exec[i];
        }
        // Compared before percent signs are undoubled, so that an escaped %%F ends up as the
        // literal text %F and is not mistaken for the file list.
        if (arg == "%F")
            args << files;
        else
            args << QString::fromUtf8(arg.replace("%%", "%"));
    }
    return args;
}

// Splits as GLib's g_shell_parse_argv does: quotes and backslashes, no expansions.
QStringList SplitLikeGlib(const QByteArray& line)
{
    // Works on the line after the file names were put in, so a name that was escaped badly shows
    // up here as a wrong number of arguments or a changed one. A quote that is not closed simply
    // runs to the end of the line.
    QStringList args;
    QByteArray arg;
    // Kept apart from arg because '' is a word of its own although it adds no characters. Testing
    // arg for emptiness would drop such an argument.
    bool inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                args << QString::fromUtf8(arg);
            arg.clear();
            inWord = false;
        } else if (c == '\'') {
            inWord = true;
            for (++i; i < line.size() && line[i] != '\''; ++i)
                arg += line[i];
        } else if (c == '"') {
            inWord = true;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Inside double quotes a backslash counts only before these five characters;
                // before others it stays in the text. So "\$x" gives $x while "\a" keeps its
                // backslash. A backslash followed by a line break vanishes together with the
                // break.
                if (line[i] == '\\' && i + 1 < line.size() && QByteArray("\"\\$`\n").contains(line[i + 1])) {
                    if (line[++i] == '\n')
                        continue;
                }
                arg += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            inWord = true;
            // Outside quotes, too, an escaped line break yields nothing. That is why NemoEscaped()
            // cannot write a line break with a backslash.
            if (line[++i] != '\n')
                arg += line[i];
        } else {
            inWord = true;
            arg += c;
        }
    }
    if (inWord)
        args << QString::fromUtf8(arg);
    return args;
}

// How Nemo writes a path into the line when %F is not in quotes.
QByteArray NemoEscaped(const QByteArray& path)
{
    QByteArray escaped;
    for (const char c : path) {
        if (c == '\n') {
            // A backslash before a line break would make the splitter drop both, so the break is
            // put between single quotes instead.
            escaped += "'\n'";
            continue;
        }
        if (QByteArray(" \t'\"\\#").contains(c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Nemo and Thunar read the line left to right: %F becomes the files as given, %% a percent sign.
QByteArray ExpandPercentCodes(const QByteArray& line, const QByteArray& files)
{
    // One pass over the template only: the inserted files are not scanned again, so a photo called
    // "percent %F #.jpg" keeps its %F. Likewise %%F gives the text %F, because both percent signs
    // are consumed together and the F is then copied. Other codes are copied unchanged.
    QByteArray expanded;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 1 < line.size() && (line[i + 1] == 'F' || line[i + 1] == '%'))
            expanded += line[++i] == 'F' ? files : QByteArray("%");
        else
            expanded += line[i];
    }
    return expanded;
}

// How GLib's g_shell_quote, which Thunar uses, writes a path.
QByteArray ShellQuote(const QByteArray& path)
{
    QByteArray quoted = path;
    // A single quote cannot be escaped within single quotes, so the string is closed, an escaped
    // quote is added and the string is opened again: it's becomes 'it'\''s'.
    return '\'' + quoted.replace("'", "'\\''") + '\'';
}

// Finds the command of the action with the given id, with XML entities already decoded. It relies
// on unique-id coming before command within an action. An unknown id or a document that stops
// parsing gives an empty string.
QString ThunarCommand(const QString& ucaPath, const QString& uniqueId)
{
    const QString document = QString::fromUtf8(Content(ucaPath));
    QXmlStreamReader reader(document);
    QString id;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"unique-id")
            id = reader.readElementText();
        else if (reader.isStartElement() && reader.name() == u"command" && id == uniqueId)
            return reader.readElementText();
        else if (reader.isStartElement() && reader.name() == u"action")
            id.clear();
    }
    return {};
}

} // namespace

class RegistrationTest : public QObject {
    Q_OBJECT

private:
    // Replaced by init() before each test, which also deletes the folder of the test before.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_binary;
    // Read when the object is created, before init() first changes PATH, so cleanup() has the
    // original value to restore.
    const QByteArray m_systemPath = qgetenv("PATH");

    QString SycocaLog() const { return m_root->filePath(QStringLiteral("kbuildsycoca.log")); }

    // These helpers spell out the default locations below the home. They match the registration's
    // folders only because init() clears the XDG variables that would move them.
    QString Home(const QString& relative) const { return m_root->filePath(QStringLiteral("home/") + relative); }
    QString Data(const QString& relative) const { return Home(QStringLiteral(".local/share/") + relative); }
    QString Config(const QString& relative) const { return Home(QStringLiteral(".config/") + relative); }
    QString UcaPath() const { return Config(QStringLiteral("Thunar/uca.xml")); }
    QString Photos() const { return m_root->filePath(QStringLiteral("photos")); }

    // The current user's folders, as if no extension module were installed on this machine.
    static RegistrationFolders UserFolders(FileManagerExtensions extensions = {})
    {
        // The folders are worked out anew on each call, so they follow the HOME of the current
        // test. The extensions are overwritten because modules found on the test machine would
        // change which entries get installed.
        RegistrationFolders folders = RegistrationFolders::ForCurrentUser();
        folders.extensions = std::move(extensions);
        return folders;
    }

    // Prints the error text on failure, since the comparison in the calling test would otherwise
    // show nothing but a result code.
    TavResult RegisterNow(FileManagerExtensions extensions = {})
    {
        QString error;
        const TavResult result = Register(QFile::encodeName(m_binary).toStdString(), UserFolders(std::move(extensions)), error);
        if (Failed(result))
            qWarning("%s", qPrintable(error));
        return result;
    }

    // Takes no extensions, so it must also clean up after a registration that was given some.
    TavResult UnregisterNow()
    {
        QString error;
        return Unregister(UserFolders(), error);
    }

    QString Photo(const QString& name)
    {
        const QString path = Photos() + u'/' + name;
        // QFile::copy does not overwrite. Asking for the same name twice in a test returns the
        // photo in its current state, not a fresh copy.
        QFile::copy(QStringLiteral(TAGROVE_EXAMPLE_PHOTO), path);
        // The copy takes over the permissions of the original, which may be read-only in a source
        // tree, and the clear and import commands have to write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // Runs the program; the boxes it showed come back.
    std::vector<RecordedMessage> Run(const QString& program, const QStringList& args, const QString& workingFolder,
                                     const QString& openAnswer = QString())
    {
        const QString log = m_root->filePath(QStringLiteral("boxes.log"));
        // Without this, boxes from an earlier run would be counted again. If the program shows
        // none, the log stays missing and the result is empty.
        QFile::remove(log);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAGROVE_DOUBLE_LOG"), log);
        // Set only when a test supplies an answer for the file-open question, as the import test
        // does with the exported file.
        if (!openAnswer.isEmpty())
            environment.insert(QStringLiteral("TAGROVE_DOUBLE_OPEN_FILE"), openAnswer);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(workingFolder);
        process.start(program, args);
        // A program that could not start, crashed or ran past 60 seconds is only reported here.
        // The test itself fails later, when the expected box is not in the log.
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            qWarning("%s did not finish: %s", qPrintable(program), process.readAllStandardError().constData());
        return MessagesFromJsonLines(Content(log));
    }

    // The installed entry for the command, run as its file manager runs it on the selected files.
    std::vector<RecordedMessage> RunEntry(const QString& manager, const QString& command, const QStringList& selected,
                                          const QString& openAnswer = QString())
    {
        // The selection comes as bare names. Dolphin, Nemo and Thunar get full paths, while the
        // Nautilus branch passes the names on as they are.
        QStringList paths;
        for (const QString& name : selected)
            paths << Photos() + u'/' + name;
        if (manager == u"dolphin") {
            // One menu file holds the actions of a whole group, so the part before the dash names
            // the file and the full command names the action: export-xml is "Desktop Action
            // export-xml" in tagrove-export.desktop. A missing group or key makes at() throw.
            const QString file = command.startsWith(u"clear") ? QStringLiteral("clear")
                                                              : command.section(u'-', 0, 0);
            const auto groups = ReadKeyFile(Data(QStringLiteral("kio/servicemenus/tagrove-%1.desktop").arg(file)));
            const QStringList args =
                ExpandDesktopExec(groups.at(QStringLiteral("Desktop Action ") + command).at(QStringLiteral("Exec")), paths);
            // Started outside the photo folder, so the command has to work from the full paths
            // alone.
            return Run(args.front(), args.mid(1), m_root->path(), openAnswer);
        }
        if (manager == u"nautilus") {
            // The menu label is the file name of the script, and a slash cannot be part of one;
            // the similar looking character U+2215 takes its place. A command not in this table
            // makes at() throw.
            static const std::map<QString, QString> scripts{
                {QStringLiteral("export-xml"), QString::fromUtf8("Export Exif\u2215Iptc Info/XML")},
                {QStringLiteral("export-csv"), QString::fromUtf8("Export Exif\u2215Iptc Info/CSV")},
                {QStringLiteral("import-xml"), QString::fromUtf8("Import Exif\u2215Iptc Info/XML")},
                {QStringLiteral("clear"), QString::fromUtf8("Clear Exif\u2215Iptc\u2215Xmp Info")}};
            // The scripts run inside the photo folder with relative names. This is the case where
            // "-dash.jpg" really reaches the program with a leading dash and could be taken for an
            // option.
            return Run(Data(QStringLiteral("nautilus/scripts/Tagrove/") + scripts.at(command)), selected, Photos(),
                       openAnswer);
        }
        if (manager == u"nemo") {
            const auto groups = ReadKeyFile(Data(QStringLiteral("nemo/actions/tagrove-%1.nemo_action").arg(command)));
            QByteArrayList escaped;
            for (const QString& path : paths)
                escaped << NemoEscaped(QFile::encodeName(path));
            // The paths are escaped one by one and joined with spaces before they replace %F, and
            // only then is the line split. The awkward names thus have to survive the same order
            // of steps as in the file manager.
            const QStringList args = SplitLikeGlib(
                ExpandPercentCodes(groups.at(QStringLiteral("Nemo Action")).at(QStringLiteral("Exec")), escaped.join(' ')));
            return Run(args.front(), args.mid(1), m_root->path(), openAnswer);
        }
        QByteArrayList quoted;
        for (const QString& path : paths)
            quoted << ShellQuote(QFile::encodeName(path));
        const QByteArray line =
            ExpandPercentCodes(ThunarCommand(UcaPath(), QStringLiteral("tagrove-") + command).toUtf8(), quoted.join(' '));
        // A real shell runs the line, so an unquoted $HOME or backtick in a file name or in the
        // binary's path would be expanded here and the photo would not be found.
        return Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(line)}, m_root->path(), openAnswer);
    }

private slots:
    // QTest calls this before each test and each data row, so rows do not see each other's files.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(Home(QString())));
        QVERIFY(QDir().mkpath(Photos()));
        qputenv("HOME", QFile::encodeName(Home(QString())));
        // With these unset, the data, configuration and cache folders follow from HOME. A value
        // inherited from the user's session would send the registration into real folders.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
        const QString systemConfig = m_root->filePath(QStringLiteral("etc/xdg"));
        // The first folder in the list is not created here, so the system's Thunar file is found
        // only by a search that goes on to the next entry.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root->filePath(QStringLiteral("empty")) + u':' + systemConfig));
        QVERIFY(WriteText(systemConfig + QStringLiteral("/Thunar/uca.xml"), SeedActions.toUtf8()));
        // Every file manager must cope with a binary path that needs quoting.
        const QString binaryFolder = m_root->filePath(QStringLiteral("bin dir 'q' \"d\" $x `y` %F #"));
        QVERIFY(QDir().mkpath(binaryFolder));
        m_binary = binaryFolder + QStringLiteral("/tagrove-desktop");
        QVERIFY(QFile::link(QStringLiteral(TAGROVE_INVOKE_DOUBLE), m_binary));
        // Stand-ins for the cache builders of KDE Frameworks 5 and 6 that record each run by name.
        const QString tools = m_root->filePath(QStringLiteral("tools"));
        for (const QString& builder : {QStringLiteral("/kbuildsycoca5"), QStringLiteral("/kbuildsycoca6")}) {
            QVERIFY(WriteText(tools + builder,
                              "#!/bin/sh\nbasename \"$0\" >> '" + QFile::encodeName(SycocaLog()) + "'\n"));
            QVERIFY(QFile::setPermissions(tools + builder, QFile::ReadOwner | QFile::ExeOwner));
        }
        qputenv("PATH", QFile::encodeName(tools) + ':' + m_systemPath);
    }

    // The tools folder goes away with the temporary root, so PATH must not keep pointing to it.
    void cleanup() { qputenv("PATH", m_systemPath); }

    void propertiesEntryNeverBecomesTheDefaultViewer()
    {
        QCOMPARE(RegisterNow(), S_OK);
        const auto groups = ReadKeyFile(Data(QStringLiteral("applications/tagrove-properties.desktop")));
        const auto& keys = groups.at(QStringLiteral("Desktop Entry"));
        QCOMPARE(keys.count(QStringLiteral("InitialPreference")), size_t(0));
        QCOMPARE(keys.at(QStringLiteral("NotShowIn")), QByteArray("KDE;"));
        QCOMPARE(keys.at(QStringLiteral("NoDisplay")), QByteArray("true"));
        // Defaults live in mimeapps.list, GIO's MIME index in mimeinfo.cache: registration writes neither.
        for (const auto& [path, content] : Snapshot(Home(QString())))
            QVERIFY2(!path.endsWith(u"mimeapps.list") && !path.endsWith(u"mimeinfo.cache"), qPrintable(path));
    }

    void unregisterRebuildsAnExistingKdeServiceCacheOnly_data()
    {
        // The number in the cache's name selects the builder. The expected log is one line,
        // because basename ends its output with a line break.
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QByteArray>("rebuiltBy");
        QTest::newRow("Frameworks 5") << QStringLiteral("ksycoca5_en_abc") << QByteArray("kbuildsycoca5\n");
        QTest::newRow("Frameworks 6") << QStringLiteral("ksycoca6_en_abc") << QByteArray("kbuildsycoca6\n");
    }

    void unregisterRebuildsAnExistingKdeServiceCacheOnly()
    {
        QFETCH(QString, cache);
        QFETCH(QByteArray, rebuiltBy);
        QCOMPARE(RegisterNow(), S_OK);
        // First round without a cache file: neither registering nor unregistering may start a
        // builder, as there is nothing to refresh.
        QCOMPARE(UnregisterNow(), S_OK);
        QVERIFY(!QFileInfo::exists(SycocaLog()));

        QVERIFY(WriteText(Home(QStringLiteral(".cache/") + cache), "cache"));
        // With the cache in place, registering still starts no builder; only the unregister below
        // does.
        QCOMPARE(RegisterNow(), S_OK);
        QVERIFY(!QFileInfo::exists(SycocaLog()));
        QCOMPARE(UnregisterNow(), S_OK);
        // An exact match of the whole log also shows that the builder ran once and that the one
        // for the other Frameworks version did not run.
        QCOMPARE(Content(SycocaLog()), rebuiltBy);
    }

    void propertiesEntryPassesDesktopFileValidate()
    {
        QCOMPARE(RegisterNow(), S_OK);
        const QString entry = Data(QStringLiteral("applications/tagrove-properties.desktop"));
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished(60000));
        // Warnings leave the exit code at 0, so the output has to be empty as well. The tool must
        // be installed, since otherwise the wait above already fails.
        QVERIFY2(validate.exitCode() == 0 && validate.readAllStandardOutput().isEmpty(),
                 validate.readAllStandardError().constData());
        const auto groups = ReadKeyFile(entry);
        const auto& keys = groups.at(QStringLiteral("Desktop Entry"));
        QCOMPARE(keys.at(QStringLiteral("Name")), QByteArray("Tagrove Free Properties"));
        // Getting m_binary back unchanged shows that its spaces, quotes, dollar sign and %F were
        // escaped correctly. The last argument stays %f because ExpandDesktopExec() does not
        // replace that code.
        QCOMPARE(ExpandDesktopExec(keys.at(QStringLiteral("Exec")), {}),
                 (QStringList{m_binary, QStringLiteral("properties"), QStringLiteral("%f")}));
        QVERIFY(keys.at(QStringLiteral("MimeType")).contains("image/x-sony-sr2;"));
    }

    void serviceMenusCarryTheKeysDolphinReads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("submenu");
        QTest::addColumn<QByteArray>("actions");
        QTest::addColumn<QByteArrayList>("names");
        QTest::newRow("export") << QStringLiteral("export") << QByteArray("Export Exif/Iptc Info")
                                << QByteArray("export-xml;_SEPARATOR_;export-csv;") << QByteArrayList{"XML", "CSV"};
        QTest::newRow("import") << QStringLiteral("import") << QByteArray("Import Exif/Iptc Info")
                                << QByteArray("import-xml;_SEPARATOR_;import-csv;") << QByteArrayList{"XML", "CSV"};
        // A single action needs no submenu. The test reads the keys with operator[], so this empty
        // value matches both a missing and an empty key.
        QTest::newRow("clear") << QStringLiteral("clear") << QByteArray() << QByteArray("clear;")
                               << QByteArrayList{"Clear Exif/Iptc/Xmp Info"};
    }

    void serviceMenusCarryTheKeysDolphinReads()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, submenu);
        QFETCH(QByteArray, actions);
        QFETCH(QByteArrayList, names);
        QCOMPARE(RegisterNow(), S_OK);
        const QString path = Data(QStringLiteral("kio/servicemenus/tagrove-%1.desktop").arg(file));
        QVERIFY(QFileInfo(path).isExecutable());
        // Not const, so that operator[] can add missing groups and keys as empty ones. An absent
        // key then fails its comparison with a readable message instead of throwing.
        auto groups = ReadKeyFile(path);
        auto& entry = groups[QStringLiteral("Desktop Entry")];
        QCOMPARE(entry[QStringLiteral("Type")], QByteArray("Service"));
        QCOMPARE(entry[QStringLiteral("X-KDE-ServiceTypes")], QByteArray("KonqPopupMenu/Plugin"));
        QCOMPARE(entry[QStringLiteral("X-KDE-Submenu")], submenu);
        QCOMPARE(entry[QStringLiteral("Actions")], actions);
        const QByteArrayList mimeTypes = entry[QStringLiteral("MimeType")].split(';');
        // Counting to exactly one catches a type that is missing as well as one listed twice.
        for (const char* type : {"image/tiff", "image/vnd.adobe.photoshop", "image/jpeg", "image/x-nikon-nef",
                                 "image/x-canon-crw", "image/x-fuji-raf", "image/x-canon-cr2", "image/x-minolta-mrw",
                                 "image/png", "image/x-pentax-pef", "image/x-sony-arw", "image/x-adobe-dng",
                                 "image/jp2", "image/x-olympus-orf", "image/x-sony-sr2"})
            QCOMPARE(mimeTypes.count(type), 1);
        // Works on a copy because replace changes the array in place. For the export row,
        // "export-xml;_SEPARATOR_;export-csv;" leaves export-xml, export-csv and an empty last
        // piece, which the loop over names does not reach.
        const QByteArrayList ids = QByteArray(actions).replace("_SEPARATOR_;", "").split(';');
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(groups[QStringLiteral("Desktop Action ") + QString::fromLatin1(ids[i])][QStringLiteral("Name")], names[i]);
    }

    void installedEntriesRunTheCommandOnEverySelectedFile_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("command");
        // Four managers times three commands make twelve rows, named like "nemo clear". Importing
        // needs an answer to a file question and has its own test.
        for (const char* manager : {"dolphin", "nautilus", "nemo", "thunar"})
            for (const char* command : {"export-xml", "export-csv", "clear"})
                // newRow, not addRow: GCC 12 at -O3 takes addRow's format arguments for null pointers.
                QTest::newRow(QByteArray(manager).append(' ').append(command).constData())
                    << QString::fromLatin1(manager) << QString::fromLatin1(command);
    }

    // Pairs each awkward name with a plain second photo. A command that splits a name or takes
    // only the first file then shows up as a missing export, an unchanged photo or a box of the
    // wrong kind.
    void installedEntriesRunTheCommandOnEverySelectedFile()
    {
        QFETCH(QString, manager);
        QFETCH(QString, command);
        QCOMPARE(RegisterNow(), S_OK);
        const QString other = QStringLiteral("other.jpg");
        const QByteArray otherBefore = Content(Photo(other));
        for (const QString& name : AwkwardNames) {
            const QString photo = Photo(name);
            const QByteArray before = Content(photo);
            const std::vector<RecordedMessage> boxes = RunEntry(manager, command, {name, other});
            // Two files, one box: the command reports on the selection as a whole. The size is
            // tested first because boxes[0] does not exist when the program failed to start.
            QVERIFY2(boxes.size() == 1 && boxes[0].icon == ShellUi::BoxIcon::Information,
                     qPrintable(name + QStringLiteral(": ") + (boxes.empty() ? QStringLiteral("no box") : boxes[0].text)));
            if (command == u"clear") {
                QVERIFY2(Content(photo) != before, qPrintable(name));
            } else {
                const QString suffix = command == u"export-xml" ? QStringLiteral(".xml") : QStringLiteral(".txt");
                for (const QString& exported : {photo + suffix, Photos() + u'/' + other + suffix}) {
                    QVERIFY2(QFileInfo::exists(exported), qPrintable(exported));
                    // The export of other.jpg has the same name in each round, so one left from
                    // the round before would hide a failure in this one.
                    QVERIFY(QFile::remove(exported));
                }
            }
        }
        // Seven awkward photos and the plain one make eight files. More than that would mean a
        // stray output, for instance from a name that was cut in two.
        QCOMPARE(QDir(Photos()).entryList(QDir::Files).size(), AwkwardNames.size() + 1);
        // The second photo must have changed if the command was clear and must be untouched by an
        // export; one comparison covers both directions.
        QCOMPARE(Content(Photos() + u'/' + other) != otherBefore, command == u"clear");
    }

    void installedImportEntriesApplyTheChosenFile_data()
    {
        QTest::addColumn<QString>("manager");
        for (const char* manager : {"dolphin", "nautilus", "nemo", "thunar"})
            QTest::newRow(manager) << QString::fromLatin1(manager);
    }

    void installedImportEntriesApplyTheChosenFile()
    {
        QFETCH(QString, manager);
        QCOMPARE(RegisterNow(), S_OK);
        // The name with a single and a double quote in it, which the quoting rules of the file
        // managers treat differently.
        const QString name = AwkwardNames[1];
        const QString photo = Photo(name);
        QCOMPARE(RunEntry(manager, QStringLiteral("export-xml"), {name}).size(), size_t(1));
        QCOMPARE(RunEntry(manager, QStringLiteral("clear"), {name}).size(), size_t(1));
        // The cleared photo is the baseline, because an import that did nothing would still differ
        // from the original. The export has to come before the clearing, while there is still
        // information to write out.
        const QByteArray cleared = Content(photo);
        const std::vector<RecordedMessage> boxes =
            RunEntry(manager, QStringLiteral("import-xml"), {name}, photo + QStringLiteral(".xml"));
        QCOMPARE(boxes.size(), size_t(1));
        // Both %1 places are filled by the single arg() call, so the message must name the
        // exported file and the photo with their quotes intact.
        QCOMPARE(boxes[0].text, QStringLiteral("Imported %1.xml into %1.").arg(name));
        QVERIFY(Content(photo) != cleared);
    }

    void thunarActionsGoInsideTheRootAndComeOutAgain_data()
    {
        QTest::addColumn<QString>("document");
        const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        // The rows differ in what stands before the closing tag, the place where the new actions
        // go: a line break, indentation without a final line break, a comment on the same line, or
        // real actions.
        QTest::newRow("empty") << declaration + QStringLiteral("<actions>\n</actions>\n");
        QTest::newRow("indented closing tag") << declaration + QStringLiteral("<actions>\n  </actions>");
        QTest::newRow("one line") << QStringLiteral("<actions><!-- none --></actions>");
        QTest::newRow("user actions") << UserActions;
    }

    void thunarActionsGoInsideTheRootAndComeOutAgain()
    {
        QFETCH(QString, document);
        const QString ours = QStringLiteral("<action><name>x</name><unique-id>tagrove-clear</unique-id></action>\n");
        const std::optional<QString> merged = WithOwnThunarActions(document, ours);
        QVERIFY(merged);
        // The new block must sit directly before the closing tag. The second form allows for the
        // indentation of that tag, which has to stay in front of it.
        QVERIFY2(merged->contains(ours + QStringLiteral("</actions>")) || merged->contains(ours + QStringLiteral("  </actions>")),
                 qPrintable(*merged));
        // Merging into a document that already has the block must give the same text, so repeated
        // registration does not add copies.
        QCOMPARE(WithOwnThunarActions(*merged, ours), merged);
        const std::optional<QString> restored = WithoutOwnThunarActions(*merged);
        QVERIFY(restored);
        // Line breaks are left out of the comparison, since putting the block into a one-line
        // document may add one that stays. Everything else has to match.
        QCOMPARE(QString(*restored).remove(u'\n'), QString(document).remove(u'\n'));
    }

    void thunarKeepsTheUsersOwnActions()
    {
        QVERIFY(WriteText(UcaPath(), UserActions.toUtf8()));
        QCOMPARE(RegisterNow(), S_OK);
        // The second registration is deliberate: the counts below would be 2 if it added the
        // actions again.
        QCOMPARE(RegisterNow(), S_OK);
        const QString merged = QString::fromUtf8(Content(UcaPath()));
        // Everything up to the closing tag must still be there in its original form, including the
        // comment and the indentation, with the new actions after it.
        QVERIFY(merged.startsWith(UserActions.left(UserActions.lastIndexOf(QStringLiteral("</actions>")))));
        for (const QString& id : OwnIds)
            QCOMPARE(merged.count(QStringLiteral("<unique-id>") + id + QStringLiteral("</unique-id>")), 1);
        QVERIFY(merged.contains(QString::fromUtf8("<submenu>Export Exif\u2215Iptc Info</submenu>")));
        QVERIFY(merged.contains(QStringLiteral("*.jpg;*.JPG;")));

        QCOMPARE(UnregisterNow(), S_OK);
        QCOMPARE(QString::fromUtf8(Content(UcaPath())), UserActions);
    }

    void thunarWithoutAUserFileStartsFromTheSystemOneAndUnregisterRemovesIt()
    {
        QCOMPARE(RegisterNow(), S_OK);
        const QString merged = QString::fromUtf8(Content(UcaPath()));
        QVERIFY(merged.contains(QStringLiteral("<unique-id>1-1</unique-id>")));
        QVERIFY(merged.contains(QStringLiteral("<unique-id>tagrove-clear</unique-id>")));
        QCOMPARE(UnregisterNow(), S_OK);
        // The whole Thunar folder has to go, not just the file, because registration created both.
        // The file counts as unchanged by the user although it holds the action taken from the
        // system's copy.
        QVERIFY(!QFileInfo::exists(Config(QStringLiteral("Thunar"))));
    }

    void thunarFileThatGainedUserActionsStaysAfterUnregister()
    {
        QCOMPARE(RegisterNow(), S_OK);
        QByteArray document = Content(UcaPath());
        // Imitates a user adding an action after registration. From then on the file holds
        // something of the user's, so unregistering may take out only its own entries.
        document.replace("</actions>", "<action><name>mine</name><unique-id>9-9</unique-id></action>\n</actions>");
        QVERIFY(WriteText(UcaPath(), document));
        QCOMPARE(UnregisterNow(), S_OK);
        const QByteArray left = Content(UcaPath());
        QVERIFY(left.contains("<unique-id>9-9</unique-id>"));
        QVERIFY(!left.contains("tagrove-"));
    }

    void installedExtensionsReplaceTheirFileManagersEntriesAndEarlierOnesComeOut()
    {
        QVERIFY(WriteText(UcaPath(), UserActions.toUtf8()));
        QCOMPARE(RegisterNow(), S_OK);
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("nemo/actions/tagrove-clear.nemo_action"))));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("nautilus/scripts/Tagrove"))));

        // The modules are given in the order Thunar, Nemo, Nautilus, as the file names show.
        // Registering again over the plain entries must remove those that an extension now
        // replaces, or a command would appear twice in the menu.
        QCOMPARE(RegisterNow({QStringLiteral("/x/thunarx-3/tagrove-thunar.so"), QStringLiteral("/x/nemo/tagrove-nemo.so"),
                              QStringLiteral("/x/extensions-4/tagrove-nautilus.so")}),
                 S_OK);
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("nemo/actions/tagrove-clear.nemo_action"))));
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("nautilus/scripts/Tagrove/Clear Exif\u2215Iptc\u2215Xmp Info"))));
        // The user's file is already restored by this second registration, without waiting for
        // unregister.
        QCOMPARE(QString::fromUtf8(Content(UcaPath())), UserActions);
        // Dolphin and Open With have no extension here: theirs stay.
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("kio/servicemenus/tagrove-export.desktop"))));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("applications/tagrove-properties.desktop"))));

        QCOMPARE(UnregisterNow(), S_OK);
        QCOMPARE(QString::fromUtf8(Content(UcaPath())), UserActions);
    }

    void anInstalledThunarExtensionCreatesNoActionsFile()
    {
        // Only the Thunar module is named, so Nemo keeps its action file. The system's Thunar file
        // must not be copied into the home when there is nothing to add to it.
        QCOMPARE(RegisterNow({QStringLiteral("/x/thunarx-3/tagrove-thunar.so"), {}, {}}), S_OK);
        QVERIFY(!QFileInfo::exists(UcaPath()));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("nemo/actions/tagrove-clear.nemo_action"))));
        QCOMPARE(UnregisterNow(), S_OK);
    }

    void registeringTwiceLeavesOneCopyOfEverything()
    {
        QCOMPARE(RegisterNow(), S_OK);
        const auto once = Snapshot(Home(QString()));
        QCOMPARE(RegisterNow(), S_OK);
        // Compares contents as well as names, so an entry that changed with each registration, or
        // a block appended twice, would fail here.
        QVERIFY(once == Snapshot(Home(QString())));
    }

    void unregisterLeavesTheUsersFoldersAsTheyWere()
    {
        QVERIFY(WriteText(Data(QStringLiteral("applications/mine.desktop")), "[Desktop Entry]\n"));
        QVERIFY(WriteText(Config(QStringLiteral("tagrove/tagrove.conf")), "[General]\nRecycleReplacedFile=true\n"));
        QVERIFY(WriteText(UcaPath(), UserActions.toUtf8()));
        // Taken with a foreign desktop file, a settings file and user actions in place, so the
        // final comparison covers files in the very folders that registration writes to.
        const auto before = Snapshot(Home(QString()));

        QCOMPARE(RegisterNow(), S_OK);
        const DesktopSettings settings = ReadDesktopSettings();
        // Registration adds its folder to the existing settings file. The user's own option in
        // that file must survive both this and the removal of the folder setting later.
        QCOMPARE(settings.pathToInstallFolder, Data(QStringLiteral("tagrove")));
        QVERIFY(settings.recycleReplacedFile);
        QVERIFY(QFileInfo(Data(QStringLiteral("nautilus/scripts/Tagrove/Clear Exif\u2215Iptc\u2215Xmp Info"))).isExecutable());
        // The help page with the pictures it shows.
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("tagrove/TagroveFree.html"))));
        QVERIFY(QFileInfo::exists(Data(QStringLiteral("tagrove/screenshots/properties-exif.png"))));

        QCOMPARE(UnregisterNow(), S_OK);
        QVERIFY(ReadDesktopSettings().pathToInstallFolder.isEmpty());
        QVERIFY(ReadDesktopSettings().recycleReplacedFile);
        auto after = Snapshot(Home(QString()));
        // QSettings rewrites the file in its own layout; what it holds is compared above.
        after.erase(Config(QStringLiteral("tagrove/tagrove.conf")));
        auto expected = before;
        // Removed from both sides, but the folder that holds the file is still compared.
        expected.erase(Config(QStringLiteral("tagrove/tagrove.conf")));
        QVERIFY(after == expected);
    }

    void unregisterOfAFreshHomeLeavesNothingBehind()
    {
        QCOMPARE(RegisterNow(), S_OK);
        QCOMPARE(UnregisterNow(), S_OK);
        // Not even empty parent folders such as .local may remain. The home folder itself is not
        // part of the snapshot.
        QVERIFY(Snapshot(Home(QString())).empty());
        // With nothing left to remove, unregistering still has to report success.
        QCOMPARE(UnregisterNow(), S_OK);
    }

    void desktopExecutableRegistersItselfWithoutADisplay()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Asks for a platform plugin that needs a display right after both display variables were
        // taken away. A program that set up its graphical side for these commands would fail here.
        // HOME still comes from init() through the inherited environment.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        for (const char* command : {"register", "unregister"}) {
            process.start(QStringLiteral(TAGROVE_DESKTOP), {QString::fromLatin1(command)});
            QVERIFY(process.waitForFinished(60000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            // The entry exists only between the two commands, so it is read in the first round.
            // Comparing through string_view looks at the text; two plain char pointers would be
            // compared by address.
            if (command == std::string_view("register")) {
                const auto entry = ReadKeyFile(Data(QStringLiteral("applications/tagrove-properties.desktop")));
                // The expected path has its links resolved, so the build's path may itself be a
                // link without upsetting the comparison.
                QCOMPARE(ExpandDesktopExec(entry.at(QStringLiteral("Desktop Entry")).at(QStringLiteral("Exec")), {}).front(),
                         QFileInfo(QStringLiteral(TAGROVE_DESKTOP)).canonicalFilePath());
            }
        }
        QVERIFY(Snapshot(Home(QString())).empty());
    }

    void desktopVersionAndHelpSucceedAndHelpNamesThePageItOpens()
    {
        QProcess process;
        process.start(QStringLiteral(TAGROVE_DESKTOP), {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // The size is passed along with the pointer because a view's text need not end with a null
        // character.
        QCOMPARE(process.readAllStandardOutput(), "tagrove-desktop " + QByteArray(TagroveVersion.data(), TagroveVersion.size()) + '\n');
        process.start(QStringLiteral(TAGROVE_DESKTOP), {QStringLiteral("--help")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().contains(
            "help page: " + QFile::encodeName(InstalledHelpFolder()) + "/TagroveFree.html"));
    }

    void registrationForAllUsersUsesTheSharedFoldersOnly()
    {
        const QString shared = m_root->filePath(QStringLiteral("usr/local/share"));
        const QString systemConfig = m_root->filePath(QStringLiteral("etc/xdg"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemConfig));
        QVERIFY(QDir().mkpath(shared));
        // Taken after the shared folder was created, so unregistering must leave that folder while
        // removing what was put in it. It covers the whole root, including etc/xdg and the home.
        const auto before = Snapshot(m_root->path());
        RegistrationFolders folders{shared, QString(), {systemConfig}, true, {}};
        QString error;

        QCOMPARE(Register(QFile::encodeName(m_binary).toStdString(), folders, error), S_OK);
        QVERIFY(QFileInfo(shared + QStringLiteral("/kio/servicemenus/tagrove-export.desktop")).isExecutable());
        QVERIFY(QFileInfo::exists(shared + QStringLiteral("/nemo/actions/tagrove-clear.nemo_action")));
        QVERIFY(QFileInfo::exists(shared + QStringLiteral("/applications/tagrove-properties.desktop")));
        // Nautilus reads its scripts from the user's own data folder, so a shared registration has
        // no place to put them.
        QVERIFY(!QFileInfo::exists(shared + QStringLiteral("/nautilus")));
        QVERIFY(Snapshot(Home(QString())).empty());
        // The system's Thunar file stays as it was, unlike the user's file in a registration for
        // one user.
        QCOMPARE(Content(systemConfig + QStringLiteral("/Thunar/uca.xml")), SeedActions.toUtf8());
        // A user without an install folder of their own finds the shared one.
        QCOMPARE(ReadDesktopSettings().pathToInstallFolder, shared + QStringLiteral("/tagrove"));

        QCOMPARE(Unregister(folders, error), S_OK);
        QVERIFY(before == Snapshot(m_root->path()));
    }

    void installedProgramPointsHelpAtItsDataFolderInsteadOfCopyingIt()
    {
        // Uses the path of the installed program instead of the link from init(). That path makes
        // the help setting point to the existing data folder, and the checks below make sure the
        // page was not copied as well.
        const std::string installed(InstalledDesktopBinary);
        QString error;
        QCOMPARE(Register(installed, RegistrationFolders::ForCurrentUser(), error), S_OK);
        QCOMPARE(ReadDesktopSettings().pathToInstallFolder, InstalledHelpFolder());
        QVERIFY(!QFileInfo::exists(Data(QStringLiteral("tagrove/TagroveFree.html"))));
        const auto entry = ReadKeyFile(Data(QStringLiteral("applications/tagrove-properties.desktop")));
        QCOMPARE(ExpandDesktopExec(entry.at(QStringLiteral("Desktop Entry")).at(QStringLiteral("Exec")), {}).front(),
                 QString::fromStdString(installed));
        QCOMPARE(UnregisterNow(), S_OK);
        QVERIFY(Snapshot(Home(QString())).empty());
    }

    void helpFindsTheInstalledPageUnlessTheSettingNamesAFolder()
    {
        // An empty settings file stands for a user who chose no folder, so the installed page is
        // the fallback. The second write replaces the content and the named folder takes
        // precedence.
        QVERIFY(WriteText(Config(QStringLiteral("tagrove/tagrove.conf")), ""));
        QCOMPARE(HelpFolder(ReadDesktopSettings()), InstalledHelpFolder());
        QVERIFY(WriteText(Config(QStringLiteral("tagrove/tagrove.conf")), "[General]\nPathToInstallFolder=/opt/help\n"));
        QCOMPARE(HelpFolder(ReadDesktopSettings()), QStringLiteral("/opt/help"));
    }

    void packagedMenusStartTheInstalledProgramAndClaimNoFileType()
    {
        const std::string installed(InstalledDesktopBinary);
        const QString share = m_root->filePath(QStringLiteral("usr/share"));
        QStringList paths;
        for (const InstalledFile& file : BuildPackagedFiles(installed, share)) {
            // Cuts off the share folder and the slash after it, leaving relative paths such as
            // applications/tagrove-properties.desktop.
            paths << file.path.mid(share.size() + 1);
            // BuildPackagedFiles() returns paths with contents, and the test writes them itself so
            // that ReadKeyFile() can read them back.
            QVERIFY(WriteText(file.path, file.content));
        }
        QVERIFY(paths.contains(QStringLiteral("kio/servicemenus/tagrove-export.desktop")));
        QVERIFY(!paths.join(u' ').contains(u"nemo") && !paths.join(u' ').contains(u"nautilus") && !paths.join(u' ').contains(u"TagroveFree"));
        const auto keys = ReadKeyFile(share + QStringLiteral("/applications/tagrove-properties.desktop"))
                              .at(QStringLiteral("Desktop Entry"));
        // The entry that registration writes for a user does list MIME types; the packaged one
        // must not, so that installing the package alone offers the program for no file type.
        QVERIFY(!keys.contains(QStringLiteral("MimeType")));
        QCOMPARE(keys.at(QStringLiteral("Icon")), QByteArray("tagrove"));
        QCOMPARE(ExpandDesktopExec(keys.at(QStringLiteral("Exec")), {}),
                 (QStringList{QString::fromStdString(installed), QStringLiteral("properties"), QStringLiteral("%f")}));
        const auto serviceMenu = ReadKeyFile(share + QStringLiteral("/kio/servicemenus/tagrove-export.desktop"));
        QCOMPARE(ExpandDesktopExec(serviceMenu.at(QStringLiteral("Desktop Action export-xml")).at(QStringLiteral("Exec")), {})
                     .front(),
                 QString::fromStdString(installed));
    }

    void unwritableFolderFailsBeforeAnythingIsWritten()
    {
        // A file where a folder must go cannot be written even by root.
        QVERIFY(WriteText(Data(QStringLiteral("nemo")), "not a folder"));
        const auto before = Snapshot(Home(QString()));
        // Only the Nemo folder is blocked, yet nothing of the other file managers' entries may
        // appear either. The snapshot comparison therefore fails if files are written before all
        // target folders have been checked.
        QCOMPARE(RegisterNow(), E_ACCESSDENIED);
        QVERIFY(before == Snapshot(Home(QString())));
    }
};

// Creates only a QCoreApplication, so the test runs without a display. The programs it starts are
// separate processes with an application object of their own.
QTEST_GUILESS_MAIN(RegistrationTest)
#include "RegistrationTest.moc"
