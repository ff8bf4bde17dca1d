// Running code once a window has really been painted, for screenshots and start-up timing.
#pragma once

#include <functional>

class QWidget;

// Calls then once, from the event loop, after the window's first paint has been delivered.
void WhenFirstPainted(QWidget& window, std::function<void()> then);
