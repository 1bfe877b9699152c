#include "windows/beep.h"

#include <QApplication>

#include <utility>

namespace {
std::function<void()> g_replacement;
}

void beep()
{
    if (g_replacement)
        g_replacement();
    else
        QApplication::beep();
}

void setBeep(std::function<void()> replacement)
{
    g_replacement = std::move(replacement);
}
