#include "FullScalePrint.h"

#include "Truncate.h"

bool PrintTiles(PrintSurface& surface, const std::vector<PageTile>& tiles, float mmPerDotX,
                float mmPerDotY)
{
    surface.setTitle(QStringLiteral("Parabolar 1:1 Plot"));
    surface.setCopies(1);
    if (!surface.beginDoc())
        return false;
    surface.setPenColor(QColor(Qt::blue));

    const auto device = [&](const TilePoint& p) {
        return QPoint(truncToInt(static_cast<long double>(p.x) / mmPerDotX),
                      truncToInt(static_cast<long double>(p.y) / mmPerDotY));
    };
    size_t lastWithPoints = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!tiles[i].points.empty())
            lastWithPoints = i;

    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::vector<TilePoint>& list = tiles[i].points;
        for (size_t k = 0; k < list.size(); ++k) {
            const QPoint from = device(list[k]);
            surface.moveTo(from.x(), from.y());
            if (k + 1 < list.size()) {
                const QPoint to = device(list[k + 1]);
                surface.lineTo(to.x(), to.y());
            }
        }
        if (!list.empty() && i < lastWithPoints)
            surface.newPage();
    }
    surface.endDoc();
    return true;
}
