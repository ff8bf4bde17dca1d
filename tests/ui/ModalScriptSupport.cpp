#include "ModalScriptSupport.h"

#include <QApplication>

void ModalScript::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_last || m_handlers.isEmpty() || !modal->isVisible())
        return;
    m_last = modal;
    m_handlers.takeFirst()(*modal);
}
