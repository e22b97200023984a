// Saving a picture as a colour baseline JFIF file at quality 90.
#pragma once

#include <QImage>
#include <QString>

// Encodes image (converted to 24-bit RGB first) with the encoder's default
// settings, quality 90 and baseline forced, and replaces the file at path
// with the result in one step. Returns false, with a reason in *error when
// given, for an empty image, an encoder failure or a failed write; the file
// at path is then as it was.
bool WriteJpeg(const QImage& image, const QString& path, QString* error = nullptr);
