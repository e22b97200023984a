/*
 * Prints page tiles as one blue document, drawing each tile's points through DrawOutline scaled by
 * the millimetres-per-dot divisors, with page breaks only between tiles that hold points.
 */
#include "FullScalePrint.h"

#include "TemplateOutline.h"

bool PrintTiles(PrintSurface& surface, const std::vector<PageTile>& tiles, float mmPerDotX,
                float mmPerDotY)
{
    surface.setTitle(QStringLiteral("Parabolar 1:1 Plot"));
    surface.setCopies(1);
    if (!surface.beginDoc())
        return false;
    surface.setPenColor(QColor(Qt::blue));

    OutlineMapping toDots;
    toDots.divisorX = mmPerDotX;
    toDots.divisorY = mmPerDotY;
    size_t lastWithPoints = 0;
    for (size_t i = 0; i < tiles.size(); ++i)
        if (!tiles[i].points.empty())
            lastWithPoints = i;

    for (size_t i = 0; i < tiles.size(); ++i) {
        const std::vector<TilePoint>& list = tiles[i].points;
        DrawOutline(surface, list.data(), list.size(), toDots);
        // With points on tiles 0 and 2 only, lastWithPoints is 2, so only tile 0 breaks the page
        // and tiles 1 and 2 share the second.
        if (!list.empty() && i < lastWithPoints)
            surface.newPage();
    }
    surface.endDoc();
    return true;
}
