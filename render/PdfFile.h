// A vector PDF painted in memory and written in one atomic step.
#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;
class QPdfWriter;

// paint draws on a writer with the layout, title and resolution set and a
// painter already active on it (it may start new pages). The file is then
// replaced in one step (WriteFileAtomically). False with "Cannot write PATH:
// REASON" in *error when given; the file is then as it was.
bool WritePaintedPdf(const QString& path, const QPageLayout& layout, const QString& title,
                     int dotsPerInch, const std::function<void(QPdfWriter&, QPainter&)>& paint,
                     QString* error);
