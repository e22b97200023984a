// The template's plan with and without the fewest-sheets search: each design
// planned centred (portrait) and for the fewest sheets (either orientation),
// median of five runs. The search must cost the export next to nothing.
#include "DesignCalc.h"
#include "TemplateSheets.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double planMs(TemplateRequest request, TemplateLayout layout, bool chooseOrientation, int* sheets)
{
    request.layout = layout;
    request.chooseOrientation = chooseOrientation;
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        *sheets = PlanTemplate(request).printedCount;
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const struct {
        const char* name;
        DesignInput input; // sheet mm, focal height, beam spacing, unit
    } designs[] = {
        // The template benchmark's designs, 1x, 4x and 16x the sheets.
        {"1000 mm sheet, focus 250 mm", {1000.0, "250", "100", Unit::Millimetres}},
        {"4000 mm sheet, focus 4 m", {4000.0, "4000", "400", Unit::Millimetres}},
        {"16 m sheet, focus 64 m", {16000.0, "64000", "1600", Unit::Millimetres}},
        {"11 m sheet, focus 1,5 m", {11000.0, "1500", "500", Unit::Millimetres}},
        {"30 m sheet, focus 3 m", {30000.0, "3000", "1000", Unit::Millimetres}},
        // Refused (over 500 sheets) after the search: some 360 rows of A4.
        {"200 m sheet, focus 300 mm", {200000.0, "300", "1000", Unit::Millimetres}},
    };
    for (const auto& d : designs) {
        const DesignResult r = CalculateDesign(d.input);
        if (r.status != DesignResult::Status::Done) {
            std::fprintf(stderr, "%s: not calculated\n", d.name);
            return 1;
        }
        const TemplateRequest request = TemplateRequestOf(r, Unit::Millimetres);
        int centredSheets = 0, fewestSheets = 0;
        const double centred = planMs(request, TemplateLayout::Centred, false, &centredSheets);
        const double fewest = planMs(request, TemplateLayout::Fewest, true, &fewestSheets);
        std::printf("%s: centred portrait %d sheets in %.1f ms, fewest %d sheets in %.1f ms "
                    "(0: refused)\n",
                    d.name, centredSheets, centred, fewestSheets, fewest);
    }
    return 0;
}
