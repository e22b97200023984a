#include "ProgramIcon.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Run from the build tree no theme holds the icon: the built-in copy shows.
TEST(ProgramIcon, FallsBackToTheBuiltInIconWhenNoThemeHasIt)
{
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setThemeName(QStringLiteral("none"));
    const QIcon icon = ProgramIcon();
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 48, 256}) {
        const QImage image = icon.pixmap(size, size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        // Not a blank square: the picture has opaque pixels.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 200;
        EXPECT_GT(opaque, size * size / 10) << size;
    }
}
