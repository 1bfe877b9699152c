#pragma once

#include <functional>

class QThread;

// Work that runs off the GUI thread: a thread that deletes itself once it has finished. Connect to
// its finished() signal, then start() it. The program waits for such work before it ends, because
// the objects it may use (the program's static ones among them) are destroyed after main returns.
QThread *makeBackgroundWork(std::function<void()> work);

// Waits until every piece of background work has finished; called once the windows are gone.
void waitForBackgroundWork();
