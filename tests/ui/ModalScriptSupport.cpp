/*
 * Each timer tick passes a newly visible modal dialog to the next queued handler and remembers
 * that dialog, so the following tick does not spend another handler on it.
 */
#include "ModalScriptSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

void ModalScript::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last || m_handlers.isEmpty() || !modal->isVisible())
        return;
    // Set before the handler runs, because the handler may spin an event loop in which the timer
    // fires again.
    m_last = modal;
    m_handlers.takeFirst()(*modal);
}

ModalScript::Handler KeepMessage(QString& text)
{
    return [&text](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        QVERIFY(box);
        text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->accept();
    };
}
