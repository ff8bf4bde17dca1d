// Reads an image's metadata through `tagrove show --json` in a child process, so that a damaged or
// hanging file can neither crash nor freeze the file manager.
#pragma once

#include "extensions/fmcore/PageData.h"

#include <QObject>
#include <QTimer>

class QProcess;

class MetadataReader : public QObject {
    Q_OBJECT

public:
    static constexpr int TimeLimitMs = 5000;
    static constexpr qint64 OutputLimit = 16 * 1024 * 1024;

    MetadataReader(QString program, QObject* parent);
    ~MetadataReader() override;

    // Starts reading; a read still running is abandoned.
    void Read(const QString& imagePath);

signals:
    void Listed(const PageData& data);
    void Failed(const QString& reason);

private:
    void Finish(int exitCode, bool crashed);
    void Fail(const QString& reason);
    void Stop();

    const QString m_program;
    QString m_imagePath;
    QProcess* m_process = nullptr;
    QTimer m_timer;
    QByteArray m_output;
    QByteArray m_errors;
};
