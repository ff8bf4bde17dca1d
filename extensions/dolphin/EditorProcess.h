// Starts the editor as a process of its own, which outlives the Properties dialog and the file
// manager, and tells when it has ended.
#pragma once

#include <QObject>
#include <QStringList>

class QSocketNotifier;

class EditorProcess : public QObject {
    Q_OBJECT

public:
    explicit EditorProcess(QObject* parent);
    ~EditorProcess() override;

    // False, with error set, when the program could not be started.
    bool Start(const QString& program, const QStringList& arguments, QString& error);

signals:
    void Ended();

private:
    void Close();

    int m_pidFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
