/*
 * Checks WriteJpeg by decoding its output with libjpeg itself. decode reads the file's bytes into
 * a Decoded record of size, colour components, baseline or progressive, JFIF marker and RGB
 * pixels. Tests compare sample pixels of a known picture within a tolerance. Other tests cover
 * replacing an existing file, empty and oversized pictures, and places that cannot be written.
 */
#include "JpegWriter.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "ReadOnlyDir.h"

namespace {

// What a decoder sees in a JPEG file.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    // Starts as true, so a decode that fails before reading the header never passes the baseline
    // check.
    bool progressive = true;
    bool jfif = false;
    // Pixel (x, y) starts at byte (y × width + x) × 3.
    std::vector<unsigned char> rgb; // rows of width * 3 bytes
    QRgb pixel(int x, int y) const
    {
        const unsigned char* p = &rgb[size_t(y * width + x) * 3];
        return qRgb(p[0], p[1], p[2]);
    }
};

// libjpeg gets pub as its error manager and passes it back as cinfo->err; pub is the first member,
// so the cast in decodeErrorExit reaches jump.
struct DecodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the program, with a jump back to decodeInto's
// setjmp.
void decodeErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}

// Kept on the heap, in decode's frame, so the jump target state lives outside the function that
// calls setjmp.
struct Decoder {
    jpeg_decompress_struct cinfo;
    DecodeError error;
};

// No objects with destructors between setjmp and the jump.
bool decodeInto(const QByteArray& bytes, Decoder* d, Decoded* out)
{
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = decodeErrorExit;
    // Reached a second time after a libjpeg error; the decompressor is destroyed and the decode
    // reported as failed.
    if (setjmp(d->error.jump)) {
        jpeg_destroy_decompress(&d->cinfo);
        return false;
    }
    jpeg_create_decompress(&d->cinfo);
    jpeg_mem_src(&d->cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 (unsigned long)bytes.size());
    // The components are read before RGB output is requested, so they tell what the file holds,
    // not what the decoder converts it to.
    jpeg_read_header(&d->cinfo, TRUE);
    out->progressive = d->cinfo.progressive_mode;
    out->jfif = d->cinfo.saw_JFIF_marker;
    out->components = d->cinfo.num_components;
    d->cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d->cinfo);
    out->width = int(d->cinfo.output_width);
    out->height = int(d->cinfo.output_height);
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    // One scanline at a time, straight into its row of the output buffer.
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = &out->rgb[size_t(d->cinfo.output_scanline) * size_t(out->width) * 3];
        jpeg_read_scanlines(&d->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d->cinfo);
    jpeg_destroy_decompress(&d->cinfo);
    return true;
}

Decoded decode(const QByteArray& bytes)
{
    Decoded out;
    auto decoder = std::make_unique<Decoder>();
    // Empty bytes are refused before libjpeg sees them.
    out.ok = !bytes.isEmpty() && decodeInto(bytes, decoder.get(), &out);
    return out;
}

// A plot-like picture: white, a black frame and axis, blue and red areas.
QImage testPicture(QImage::Format format)
{
    // The four areas' centres are sampled later: blue (120, 95), green (120, 275), red (380, 275),
    // and white at (380, 95), away from the frame and the axis at x 254.
    QImage image(509, 372, format);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(20, 20, 200, 150), Qt::blue);
    p.fillRect(QRect(280, 200, 200, 150), Qt::red);
    p.fillRect(QRect(20, 200, 200, 150), QColor(0, 160, 0));
    p.setPen(Qt::black);
    p.drawRect(0, 0, 508, 371);
    p.drawLine(254, 0, 254, 371);
    return image;
}

// JPEG is lossy, so each channel may be off by the tolerance: 12 by default.
bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(JpegWriter, WritesAColourBaselineJfifOfThePictureSize)
{
    // Three pixel formats, with and without alpha and with 24-bit rows, must each come out as
    // three-component RGB.
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Curve.jpg");
        QString error;
        ASSERT_TRUE(WriteJpeg(testPicture(format), path, &error)) << error.toStdString();

        const QByteArray bytes = ReadBytes(path);
        const Decoded d = decode(bytes);
        ASSERT_TRUE(d.ok) << "format " << format;
        EXPECT_EQ(d.width, 509);
        EXPECT_EQ(d.height, 372);
        EXPECT_EQ(d.components, 3);
        EXPECT_FALSE(d.progressive);
        EXPECT_TRUE(d.jfif);
        // Start of frame 0 is the baseline marker.
        EXPECT_TRUE(bytes.contains(QByteArray("\xFF\xC0", 2)));
        EXPECT_FALSE(bytes.contains(QByteArray("\xFF\xC2", 2)));

        EXPECT_TRUE(near(d.pixel(120, 95), qRgb(0, 0, 255)));
        EXPECT_TRUE(near(d.pixel(380, 275), qRgb(255, 0, 0)));
        EXPECT_TRUE(near(d.pixel(120, 275), qRgb(0, 160, 0)));
        EXPECT_TRUE(near(d.pixel(380, 95), qRgb(255, 255, 255)));
    }
}

TEST(JpegWriter, ReplacesAnExistingFileAndKeepsTinyPictures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Curve.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old file is 300 000 bytes, far larger than any JPEG of one pixel.
        f.write(QByteArray(300000, 'x'));
    }
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(WriteJpeg(dot, path));
    const QByteArray bytes = ReadBytes(path);
    // A size under 2000 bytes shows the file was truncated, not overwritten at its start with the
    // old tail kept.
    EXPECT_LT(bytes.size(), 2000) << "nothing of the old content is left";
    const Decoded d = decode(bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.height, 1);
    // A single red pixel is allowed a tolerance of 16, wider than the default, for the colour loss
    // of so small a picture.
    EXPECT_TRUE(near(d.pixel(0, 0), qRgb(255, 0, 0), 16));
}

TEST(JpegWriter, EmptyPictureIsAnErrorAndWritesNothing)
{
    QTemporaryDir dir;
    // Both a null image and a 0 × 0 one must be refused.
    for (const QImage& image : {QImage(), QImage(0, 0, QImage::Format_RGB32)}) {
        const QString path = dir.filePath("Curve.jpg");
        QString error;
        EXPECT_FALSE(WriteJpeg(image, path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(JpegWriter, PictureTooLargeForJpegIsAnError)
{
    // JPEG cannot describe more than 65500 pixels per side; the encoder's
    // own error must come back instead of ending the program.
    QImage wide(65501, 1, QImage::Format_RGB32);
    // The 65501-pixel row still allocates, so any failure comes from the encoder, not from QImage.
    ASSERT_FALSE(wide.isNull());
    wide.fill(Qt::white);
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(WriteJpeg(wide, dir.filePath("wide.jpg"), &error));
    EXPECT_TRUE(error.startsWith("JPEG encoding failed")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("wide.jpg")));
}

TEST(JpegWriter, UnwritablePlacesReportAnErrorAndKeepTheOldFile)
{
    const QImage picture = testPicture(QImage::Format_RGB32);
    {
        QTemporaryDir dir;
        QString error;
        EXPECT_FALSE(WriteJpeg(picture, dir.filePath("no/such/dir/Curve.jpg"), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A folder that exists but is read-only: the old file must stay as it was, alongside the
    // reported error.
    ReadOnlyDir dir;
    const QString path = dir.filePath("Curve.jpg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    ASSERT_TRUE(dir.makeReadOnly());
    QString error;
    EXPECT_FALSE(WriteJpeg(picture, path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("old picture"));
}

} // namespace
