// The font of the program's windows: "MS Sans Serif" at 8 points, with a stand-in.
#pragma once

#include <QFont>

// Liberation Sans stands in where "MS Sans Serif" is missing, as on Linux.
QFont ClassicFont();
