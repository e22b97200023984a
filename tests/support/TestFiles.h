// Whole-file reads and writes for tests, and the page count of a PDF.
#pragma once

#include <QByteArray>
#include <QString>

// The design file that saving the start design writes: ten lines, CR LF.
inline const QByteArray kStartDesignFile =
    "[General]\r\nVersionMajor=1\r\nVersionMinor=1\r\nType=0\r\nUnit=0\r\n"
    "[Material]\r\nReflectorWidth=1000,00\r\nSampling=100,00\r\n"
    "[Parabolar]\r\nFocalPointHeight=300,00\r\n";

// The file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadBytes(const QString& path);

// Replaces the file's content; a failure fails the running test.
void WriteBytes(const QString& path, const QByteArray& bytes);

// The number of pages that pdfinfo (poppler-utils) reports, or -1.
int PdfPageCount(const QString& pdfPath);
