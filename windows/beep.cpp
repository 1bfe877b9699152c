#include "windows/beep.h"

#include <QApplication>

#include <utility>

namespace {
std::function<void()> g_beepOverride;
}

void beep()
{
    if (g_beepOverride)
        g_beepOverride();
    else
        QApplication::beep();
}

void setBeep(std::function<void()> replacement)
{
    g_beepOverride = std::move(replacement);
}
