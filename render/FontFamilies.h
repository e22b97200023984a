// The font families the program draws with, named in one place.
#pragma once

#include <QString>

// Every drawing on paper (the template, the build sheet, the calibration
// page); the window also falls back to it for its classic font.
inline QString PaperFontFamily()
{
    return QStringLiteral("Liberation Sans");
}

// The plot and the beam-table printout keep the classic program's font;
// fontconfig gives Liberation Sans, cut to the same widths, where Arial is
// missing.
inline QString PlotFontFamily()
{
    return QStringLiteral("Arial");
}
