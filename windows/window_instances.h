#pragma once

class AboutWnd;
class ControlWnd;
class CorrelationMatrixWnd;
class DescriptionWnd;
class FactorCorrelationsWnd;
class HierarchicalSolutionWnd;
class QWidget;

// The one instance of each window. An accessor returns the existing window, shown or hidden, or
// builds a new one, which is visible at once. Closing a window destroys it; the next call builds
// a fresh one.
namespace instances {
::ControlWnd *ControlWnd();
::DescriptionWnd *DescriptionWnd();
::AboutWnd *AboutWnd();
::HierarchicalSolutionWnd *HierarchicalSolutionWnd();
::FactorCorrelationsWnd *FactorCorrelationsWnd();
::CorrelationMatrixWnd *CorrelationMatrixWnd();
// The Hierarchical Solution window if it is open; nullptr otherwise (it is not built).
::HierarchicalSolutionWnd *openHierarchicalSolutionWnd();
} // namespace instances

// Shows a window and brings it to the front, without waiting for it; a minimised window is
// restored first.
void showInFront(QWidget *window);

// The About command: the About window, built if need be, in front.
void showAboutWindow();

// Ends the program: closes every open window (the calculator's close event runs) and ends the
// event loop with exit status 0. The one way the program ends; a call while it is already
// closing the windows does nothing more.
void quitProgram();

// Destroys every window without closing it, so that no close handler runs: the end of the
// program, once the event loop has ended.
void destroyAllWindows();

// True while quitProgram is closing the windows.
bool closingForQuit();
