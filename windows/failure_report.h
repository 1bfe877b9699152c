#pragma once

#include <functional>

class QString;

// Failures that no command handled: each is reported in a modal message box instead of ending
// the program.

// Shows `message` in a modal box once the current event has finished, from a clean stack rather
// than inside the handler that failed.
void reportUncaughtFailure(const QString &message);

// Runs `work` and returns what it returns; an exception it throws is reported and gives false.
// Commands run through it so that a failure is caught before it would unwind through Qt's event
// delivery, which is not exception-safe (it leaks and may leave a widget half-updated).
bool runReportingFailures(const std::function<bool()> &work);
