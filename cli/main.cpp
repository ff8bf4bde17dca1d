/*
 * Sets up the process, takes leading global flags off the argument list, and hands the rest to the
 * command that the first remaining word names. One table drives both that lookup and the usage
 * text, so a new entry there appears in both. The value a command's function returns becomes the
 * exit status, while a missing or unknown command prints the usage to stderr and ends with 2.
 * Locale, translations and signal handling are set before the arguments are read, so they are in
 * force for every command and message.
 */
#include "BuildInfo.h"
#include "cli/Commands.h"
#include "cli/ImageSession.h"
#include "core/TavTranslate.h"

#include "image/TavImage.h"
#include "image/TempFiles.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <string_view>
#include <vector>

namespace {

// The usage text is stored untranslated, because the table is a compile-time constant that exists
// before main binds the translations; PrintUsage translates it when printing.
struct Command {
    std::string_view name;
    int (*run)(Tagrove::Arguments);
    const char* usage;
};

// The order here is the order in the help text. PrintUsage indents just the first line of each
// entry by two spaces, so continuation lines carry their own indentation.
constexpr Command kCommands[] = {
    {"show", Tagrove::RunShow, TAVLib::ToTranslate("show [--tsv|--json] [--family Summary|File|Exif|Iptc|Xmp] [--mwg] IMAGE...\n"
                               "                         show a summary and the metadata of images (--mwg: and the\n"
                               "                         composite items)")},
    {"set", Tagrove::RunSet, TAVLib::ToTranslate("set IMAGE PATH=TEXT... change tags (an empty TEXT removes the tag;\n"
                             "                         PATH+=TEXT adds a keyword or other repeatable dataset;\n"
                             "                         /Mwg/NAME sets a composite item in all its forms)\n"
                             "  set PATH=TEXT... -- IMAGE...\n"
                             "                         change the same tags in many images")},
    {"clear", Tagrove::RunClear, TAVLib::ToTranslate("clear IMAGE...         remove all EXIF, IPTC and XMP metadata")},
    {"export", Tagrove::RunExport, TAVLib::ToTranslate("export --xml|--csv IMAGE...\n"
                                   "                         write IMAGE.xml or IMAGE.txt beside each image")},
    {"import", Tagrove::RunImport, TAVLib::ToTranslate("import --xml|--csv FILE IMAGE...\n"
                                   "                         apply an exchange file to images\n"
                                   "  import --xml|--csv --each IMAGE...\n"
                                   "                         apply each image's own IMAGE.xml or IMAGE.txt")},
    {"tags", Tagrove::RunTags, TAVLib::ToTranslate("tags [PATH]            list the known tags below PATH (all without one;\n"
                               "                         /Mwg lists the composite items)")},
};

// The stream decides the exit status: help that was asked for goes to stdout and gives 0, help
// after a usage error goes to stderr and gives 2.
int PrintUsage(FILE* out)
{
    std::fputs(TAVLib::Translate("usage: tagrove [--warnings] [--trash] COMMAND [ARGS]\n"
               "       tagrove --help | --version\n\n"
               "  --warnings             show the metadata engine's warnings about damaged files\n"
               "  --trash                move each file that set, clear or import replaces to the trash\n\n"
               "commands:\n"),
               out);
    for (const Command& command : kCommands)
        std::fprintf(out, "  %s\n", TAVLib::Translate(command.usage));
    std::fputs(TAVLib::Translate("\nbatch options, after the command's own (set, clear and import also take --dry-run):\n"
               "  -j N                   work on N images at once (default: one per core)\n"
               "  --files-from FILE      also the images listed in FILE, one a line (- reads standard input)\n"
               "  -0                     the list separates names with NUL characters (find -print0)\n"
               "  -r                     replace each folder by the images in it and below\n"
               "  --dry-run              check and verify every change, but replace no file\n"),
               out);
    return out == stderr ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Image buffers come and go with every file of a batch: keep their pages instead of handing
    // them back and faulting them in again for the next file.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Blocks below 32 MiB then come from the heap, whose free top is given back once it exceeds
    // 256 MiB. Setting these values also turns off glibc's own adjustment of the thresholds.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Dates and texts for people follow the user's locale; numbers and everything else stay in
    // the C locale.
    std::setlocale(LC_TIME, "");
    std::setlocale(LC_MESSAGES, "");
    TAVLib::BindTranslations(InstalledLocaleFolder);
    TAVLib::InstallWriteBackSignalHandlers();
    // A reader that goes away (`| head`) ends the output, not the process in the middle of a write.
    std::signal(SIGPIPE, SIG_IGN);
    // The views point into argv, which lasts as long as the process, so nothing is copied.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    // Global flags count just while they lead: "--trash --warnings set a.jpg" leaves "set a.jpg",
    // but in "set --trash a.jpg" the flag stays among the command's own arguments.
    for (; !args.empty() && (args[0] == "--warnings" || args[0] == "--trash"); args.erase(args.begin())) {
        if (args[0] == "--warnings")
            TAVLib::SetEngineWarnings(true);
        else
            Tagrove::SetRecycleReplacedFiles(true);
    }
    if (args.empty())
        return PrintUsage(stderr);
    if (args[0] == "-h" || args[0] == "--help" || args[0] == "help")
        return PrintUsage(stdout);
    if (args[0] == "--version") {
        // A string_view need not end in a NUL, so its length goes along as the precision, which
        // printf expects as an int.
        std::printf("tagrove %.*s\n", int(TagroveVersion.size()), TagroveVersion.data());
        return 0;
    }
    // Names must match in full; abbreviations are not accepted. The command receives a view into
    // args without its own name, valid because args outlives the call.
    for (const Command& command : kCommands) {
        if (args[0] == command.name)
            return command.run(Tagrove::Arguments(args).subspan(1));
    }
    std::fprintf(stderr, TAVLib::Translate("tagrove: unknown command '%.*s'\n"), int(args[0].size()), args[0].data());
    return PrintUsage(stderr);
}
