// Answers the modal dialogs a call opens, one handler per dialog in the order they appear.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalScript : public QObject {
public:
    using Handler = std::function<void(QWidget& modal)>;

    explicit ModalScript(QList<Handler> handlers) : m_handlers(std::move(handlers))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalScript::Poll);
        m_poll.start(5);
    }
    // Every handler ran.
    bool Done() const { return m_handlers.isEmpty(); }

private:
    void Poll();

    QList<Handler> m_handlers;
    QPointer<QWidget> m_last;
    QTimer m_poll;
};

// Keeps a message box's "caption|text" and closes it.
ModalScript::Handler KeepMessage(QString& text);
