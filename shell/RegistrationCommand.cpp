/*
 * Runs the register and unregister commands and turns their outcome into an exit status: 0 for
 * success, 1 for failure, 2 for unexpected arguments. Errors go to stderr and other messages to
 * stdout.
 */
#include "shell/RegistrationCommand.h"

#include "shell/Registration.h"

#include <QFileInfo>

#include <cstdio>
#include <filesystem>

namespace {

bool NoArguments(std::span<const std::string> args, const char* usage)
{
    if (args.empty())
        return true;
    std::fprintf(stderr, "usage: tagrove-desktop %s\n", usage);
    return false;
}

int Report(TAVLib::TavResult result, const QString& error)
{
    if (TAVLib::Succeeded(result))
        return 0;
    std::fprintf(stderr, "tagrove-desktop: %s\n", error.toLocal8Bit().constData());
    return 1;
}

} // namespace

int RunRegister(std::span<const std::string> args)
{
    if (!NoArguments(args, "register"))
        return 2;
    std::error_code error;
    // The link gives the absolute path of the running binary, whatever the working directory or
    // the name it was started by. With the error_code overload a failure is reported below instead
    // of thrown.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "tagrove-desktop: cannot find its own path: %s\n", error.message().c_str());
        return 1;
    }
    const RegistrationFolders folders = RegistrationFolders::ForCurrentUser();
    QString message;
    // Report takes message by reference and reads it only after Register has returned, so it sees
    // the text Register filled in. Passed by value, it could be copied while still empty.
    const int status = Report(Register(binary.string(), folders, message), message);
    if (status == 0)
        std::printf("Registered %s for the file managers under %s\n", binary.c_str(),
                    folders.dataHome.toLocal8Bit().constData());
    return status;
}

int RunUnregister(std::span<const std::string> args)
{
    if (!NoArguments(args, "unregister"))
        return 2;
    const RegistrationFolders folders = RegistrationFolders::ForCurrentUser();
    // Without a manifest there is no record to undo, so a repeated unregister succeeds with status
    // 0.
    if (!QFileInfo::exists(RegistrationManifestPath(folders))) {
        std::puts("Tagrove is not registered for this user: nothing to remove");
        return 0;
    }
    QString message;
    return Report(Unregister(folders, message), message);
}
