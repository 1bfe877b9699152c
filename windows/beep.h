#pragma once

#include <functional>

// The system beep, in one place so that a test can count beeps instead of hearing them.
void beep();

// Replaces the beep; an empty function restores the system beep.
void setBeep(std::function<void()> replacement);
