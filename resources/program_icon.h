#pragma once

#include <QIcon>

// The program's icon in the sizes built into the program, for its windows.
QIcon programIcon();
