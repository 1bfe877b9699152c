#pragma once

#include <exception>
#include <functional>

class QString;

// Failures that no command handled: each is reported in a modal message box instead of ending
// the program.

// Shows `message` in a modal box once the current event has finished, from a clean stack rather
// than inside the handler that failed; then runs `afterwards`, if given.
void reportUncaughtFailure(const QString &message, std::function<void()> afterwards = {});

// Given a failure, what to do once its report has been read (nothing, for an empty function).
using FollowUp = std::function<std::function<void()>(const std::exception &failure)>;

// Runs `work` and returns what it returns; an exception it throws is reported and gives false.
// Commands run through it so that a failure is caught before it would unwind through Qt's event
// delivery, which is not exception-safe (it leaks and may leave a widget half-updated).
bool runReportingFailures(const std::function<bool()> &work, const FollowUp &followUp = {});
