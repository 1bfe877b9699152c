#pragma once

#include <QString>

// The built-in help of the Description window: 93 lines, each but the last ended by CR LF.
QString helpText();
