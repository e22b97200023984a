/*
 * Builds an icon from the embedded PNGs at six sizes, then returns the theme icon of that name
 * with them as its fallback.
 */
#include "ProgramIcon.h"

QIcon ProgramIcon()
{
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png")
                            .arg(size)
                            .arg(QLatin1String(kProgramIconName)),
                        QSize(size, size));
    return QIcon::fromTheme(QLatin1String(kProgramIconName), builtIn);
}
