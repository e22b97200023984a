// Whole-file reads and writes for tests, and the page count of a PDF.
#pragma once

#include <QByteArray>
#include <QString>

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Replaces the file's content; a failure fails the running test.
void WriteBytes(const QString& path, const QByteArray& bytes);

// The number of pages that pdfinfo (poppler-utils) reports, or -1.
int PdfPageCount(const QString& pdfPath);
