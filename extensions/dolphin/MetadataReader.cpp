/*
 * Runs the metadata tool on one image in a child process and turns the JSON it prints into
 * PageData. Read starts the process and the timer, and the two output streams gather in m_output
 * and m_errors as they arrive. A run ends in Finish, when the process has ended by itself, or in
 * Fail, on a timeout, too much output or a failed start. Both call Stop before they emit, so a
 * slot that calls Read again finds no run in progress.
 */
#include "MetadataReader.h"

#include "PageText.h"

#include "extensions/fmcore/PageTexts.h"

#include <QProcess>

namespace {

constexpr qint64 ErrorLimit = 64 * 1024;

QString Filled(const char* pattern, const QString& argument)
{
    return PageString(TAVLib::Substitute(pattern, {argument.toStdString()}));
}

QString TooLarge()
{
    return Filled(TAVLib::Translate("its metadata is larger than %1 MB"),
                  QString::number(MetadataReader::OutputLimit >> 20));
}

// Appends what fits under the limit; false when the chunk did not fit.
bool AppendWithin(QByteArray& buffer, const QByteArray& chunk, qint64 limit)
{
    // A chunk is taken whole or not at all: with 65530 of ErrorLimit's 65536 bytes held, 6 more
    // fit and 7 are dropped. Too much output fails the read, while too many error bytes are only
    // left out.
    if (buffer.size() + chunk.size() > limit)
        return false;
    buffer += chunk;
    return true;
}

// The tool's last complaint without its "tagrove: PATH: " prefix.
QString ReasonFromErrors(const QByteArray& errors, const QString& imagePath)
{
    QString reason;
    for (const QByteArray& line : errors.split('\n'))
        if (!line.trimmed().isEmpty())
            reason = QString::fromUtf8(line.trimmed());
    // The order counts: "tagrove: a.jpg: damaged" starts with the path only once "tagrove: " is
    // gone.
    for (const QString& prefix : {QStringLiteral("tagrove: "), imagePath + QStringLiteral(": ")})
        if (reason.startsWith(prefix))
            reason.remove(0, prefix.size());
    return reason;
}

} // namespace

MetadataReader::MetadataReader(QString program, QObject* parent) : QObject(parent), m_program(std::move(program))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(TimeLimitMs);
    connect(&m_timer, &QTimer::timeout, this,
            [this] {
                Fail(Filled(TAVLib::Translate("reading timed out after %1 seconds"), QString::number(TimeLimitMs / 1000)));
            });
}

MetadataReader::~MetadataReader() { Stop(); }

void MetadataReader::Read(const QString& imagePath)
{
    Stop();
    m_imagePath = imagePath;
    m_output.clear();
    m_errors.clear();
    m_process = new QProcess(this);
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        if (!AppendWithin(m_output, m_process->readAllStandardOutput(), OutputLimit))
            Fail(TooLarge());
    });
    connect(m_process, &QProcess::readyReadStandardError, this,
            [this] { AppendWithin(m_errors, m_process->readAllStandardError(), ErrorLimit); });
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus status) { Finish(exitCode, status == QProcess::CrashExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Fail(PageString(TAVLib::Substitute(TAVLib::Translate("%1 could not be started (%2)"),
                                   {m_program.toStdString(), m_process->errorString().toStdString()})));
    });
    m_timer.start();
    m_process->start(m_program, {QStringLiteral("show"), QStringLiteral("--json"), QStringLiteral("--"), imagePath},
                     QIODevice::ReadOnly);
}

void MetadataReader::Finish(int exitCode, bool crashed)
{
    // Bytes may still be unread when the process has ended. They are taken here because Stop
    // clears m_process.
    if (!AppendWithin(m_output, m_process->readAllStandardOutput(), OutputLimit))
        return Fail(TooLarge());
    AppendWithin(m_errors, m_process->readAllStandardError(), ErrorLimit);
    Stop();
    PageData data;
    std::string error;
    if (crashed)
        emit Failed(PageText("the metadata tool crashed"));
    else if (exitCode != 0)
        emit Failed(m_errors.trimmed().isEmpty()
                        ? Filled(TAVLib::Translate("the metadata tool ended with status %1"), QString::number(exitCode))
                        : ReasonFromErrors(m_errors, m_imagePath));
    else if (!ParseShowJson(std::string_view(m_output.constData(), static_cast<size_t>(m_output.size())), data, error))
        emit Failed(PageText("the metadata tool's output could not be understood"));
    else
        emit Listed(data);
}

void MetadataReader::Fail(const QString& reason)
{
    Stop();
    emit Failed(reason);
}

// A child that does not die at once (stuck in the kernel on a dead network share) must not block the
// file manager: it is let go and deleted when it ends.
void MetadataReader::Stop()
{
    m_timer.stop();
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    // Cut off before the kill, so that it is not reported as a crash and nothing late from an
    // abandoned run lands in the buffers of the next one.
    process->disconnect(this);
    // With a parent, the process would be deleted along with the reader, and QProcess waits for a
    // running child when it is destroyed.
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        // Stop can run inside one of the process's own signals, so the object must outlive the
        // current call.
        process->deleteLater();
        return;
    }
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process, &QObject::deleteLater);
    process->kill();
}
