#include "JpegWriter.h"

#include "AtomicFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports fatal errors by calling error_exit, which by default ends
// the process; ours jumps back to the encoder with the message kept.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo)
{
    auto* manager = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr) {}

// A growing malloc buffer as destination. Unlike jpeg_mem_dest it stays
// reachable after an error, so nothing leaks when the encoder gives up.
struct MemoryDestination {
    jpeg_destination_mgr pub;
    JOCTET* data;
    size_t capacity;
};

constexpr size_t kInitialCapacity = 64 * 1024;

void initDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    dest->data = static_cast<JOCTET*>(std::malloc(kInitialCapacity));
    if (!dest->data)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->capacity = kInitialCapacity;
    dest->pub.next_output_byte = dest->data;
    dest->pub.free_in_buffer = dest->capacity;
}

boolean emptyBuffer(j_compress_ptr cinfo)
{
    // Called only when the whole buffer is full.
    auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
    const size_t used = dest->capacity;
    auto* grown = static_cast<JOCTET*>(std::realloc(dest->data, used * 2));
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->data = grown;
    dest->capacity = used * 2;
    dest->pub.next_output_byte = dest->data + used;
    dest->pub.free_in_buffer = dest->capacity - used;
    return TRUE;
}

void termDestination(j_compress_ptr) {}

// Everything the encoder touches lives outside the function that calls
// setjmp, so its value after the jump back is defined.
struct Encoder {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    MemoryDestination dest;
};

// Only trivially destructible locals live here, so that the jump back from
// onError skips no destructor. Returns the encoded size, or 0 with the
// reason in enc->error.message.
size_t encode(const QImage& rgb, Encoder* enc)
{
    jpeg_compress_struct* cinfo = &enc->cinfo;
    cinfo->err = jpeg_std_error(&enc->error.pub);
    enc->error.pub.error_exit = onError;
    enc->error.pub.output_message = onMessage;
    if (setjmp(enc->error.jump)) {
        jpeg_destroy_compress(cinfo);
        return 0;
    }
    jpeg_create_compress(cinfo);
    enc->dest.pub.init_destination = initDestination;
    enc->dest.pub.empty_output_buffer = emptyBuffer;
    enc->dest.pub.term_destination = termDestination;
    cinfo->dest = &enc->dest.pub;

    cinfo->image_width = JDIMENSION(rgb.width());
    cinfo->image_height = JDIMENSION(rgb.height());
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, 90, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg only reads the rows; its API just lacks the const.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo->next_scanline)));
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    const size_t size = enc->dest.capacity - enc->dest.pub.free_in_buffer;
    jpeg_destroy_compress(cinfo);
    return size;
}

} // namespace

bool WriteJpeg(const QImage& image, const QString& path, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return fail(QStringLiteral("The picture is empty."));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return fail(QStringLiteral("The picture could not be converted to RGB."));

    // Value-initialised, hence zeroed: destroying after an early error finds
    // no stale pointers.
    auto enc = std::make_unique<Encoder>();
    const size_t size = encode(rgb, enc.get());
    QByteArray bytes;
    if (size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(enc->dest.data), qsizetype(size));
    std::free(enc->dest.data);
    if (size == 0)
        return fail(QStringLiteral("JPEG encoding failed: ") +
                    QString::fromLocal8Bit(enc->error.message));
    return WriteFileAtomically(path, bytes, error);
}
