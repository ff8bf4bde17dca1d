/*
 * Starts a detached program and watches it through a pidfd, so its end arrives as an ordinary
 * event. Start sets up the watch; Close drops it without touching the program.
 */
#include "EditorProcess.h"

#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

EditorProcess::EditorProcess(QObject* parent) : QObject(parent) {}

EditorProcess::~EditorProcess() { Close(); }

bool EditorProcess::Start(const QString& program, const QStringList& arguments, QString& error)
{
    Close();
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        error = process.errorString();
        return false;
    }
    // A detached process is not our child: a pidfd becomes readable when it exits, whoever reaps it.
    m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (m_pidFd < 0) {
        // Queued, so Ended reaches the caller only after Start has returned.
        QTimer::singleShot(0, this, &EditorProcess::Ended); // already gone
        return true;
    }
    m_notifier = new QSocketNotifier(m_pidFd, QSocketNotifier::Read, this);
    // A pidfd stays readable after the exit, so the watch is closed before Ended is emitted.
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        Close();
        emit Ended();
    });
    return true;
}

void EditorProcess::Close()
{
    // The notifier must go before its descriptor is closed.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_pidFd >= 0)
        ::close(m_pidFd);
    m_pidFd = -1;
}
