/*
 * Watches a window's events until its first paint, then queues the callback and removes itself.
 */
#include "desktop/WhenPainted.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatch : public QObject {
public:
    // The window owns the watch, so a window destroyed unpainted takes it along and then never
    // runs.
    FirstPaintWatch(QWidget& window, std::function<void()> then) : QObject(&window), m_then(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so the painted pixels reach the screen before then runs.
            QTimer::singleShot(0, watched, std::move(m_then));
            // Deferred because this object's own eventFilter is still running.
            deleteLater();
        }
        // Lets the window handle the paint itself.
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void WhenFirstPainted(QWidget& window, std::function<void()> then)
{
    new FirstPaintWatch(window, std::move(then));
}
