// Stands in for tagrove-desktop where the registration tests run the installed command lines:
// "invoke" runs exactly as there, but the boxes are appended to $TAGROVE_DOUBLE_LOG and the Open
// dialog answers $TAGROVE_DOUBLE_OPEN_FILE (cancels when unset).
#include "ShellTestSupport.h"

#include "desktop/InvokeCommand.h"

#include <QFile>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args.front() != "invoke")
        return 2;
    RecordingShellUi ui;
    if (const char* answer = std::getenv("TAGROVE_DOUBLE_OPEN_FILE"))
        ui.openAnswer = answer;
    const int status = RunInvoke(std::span(args).subspan(1), ui);
    QFile log(qEnvironmentVariable("TAGROVE_DOUBLE_LOG"));
    if (!log.open(QIODevice::Append) || log.write(MessagesAsJsonLines(ui.messages)) < 0)
        return 3;
    return status;
}
