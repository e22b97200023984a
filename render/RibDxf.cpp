#include "RibDxf.h"

#include "FileErrorText.h"

#include "AtomicFile.h"
#include "DecimalText.h"
#include "TextChunks.h"

#include <dl_dxf.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// AutoCAD colour indexes; entities take their layer's colour.
constexpr int kColorByLayer = 256;
constexpr int kRed = 1;
constexpr int kBlue = 5;
constexpr int kWhite = 7;
constexpr int kLineWeightDefault = -3;
constexpr int kLineWeightByLayer = -1;
constexpr int kUnitsMillimetres = 4;
constexpr int kMeasurementMetric = 1;

// The screen shape dxflib gives the active viewport; the view is fitted to it.
constexpr double kViewAspect = 1.92798353909465;
// Room around the rib in the initial view, as a share of its size.
constexpr double kViewMargin = 0.05;

// A number as dxflib writes it: "%.16f" (halves to even), then trailing
// zeros cut, one kept.
char* dxflibReal(double value, int decimals, char* out)
{
    char* end = FixedDecimals(value, decimals, Halves::ToEven, out);
    while (end - out > 2 && end[-1] == '0' && end[-2] != '.')
        --end;
    return end;
}

// A group code right-aligned in three places, and its line's end.
char* groupCode(int gc, char* out)
{
    if (gc < 100)
        *out++ = ' ';
    if (gc < 10)
        *out++ = ' ';
    out = std::to_chars(out, out + 12, gc).ptr;
    *out++ = '\n';
    return out;
}

// dxflib's ASCII writer, byte for byte, but into the file being saved in
// pieces of 64 KiB (TextChunks): dxflib's own writer flushes its stream
// after every number, a system call per 29 bytes. Two things are added where
// asked: the owner of each object, and the view of the active viewport.
class StreamDxfWriter final : public DL_WriterA {
public:
    StreamDxfWriter(DL_Codes::version version, const AtomicWrite& write)
        : DL_WriterA("/dev/null", version), out_(write)
    {
    }

    // While set, each object's handle is followed by its owner's.
    void setWritingObjects(bool on) { objects_ = on; }

    // While set, the viewport's centre (12, 22) and height (40) are these.
    struct View {
        double centreX, centreY, height;
    };
    void setView(const std::optional<View>& view) { view_ = view; }

    // Hands over what is left; false when a write failed.
    bool finish() const { return out_.finish(); }

    // One entity's text as dxflib writes it, cut where its handle and its
    // varying numbers go: texts[i] comes before places[i], texts.back() last.
    struct Shape {
        std::vector<std::string> texts{std::string()};
        std::vector<int> places; // kHandlePlace, or the index of a number
    };
    static constexpr int kHandlePlace = -1;

    // What write() puts out, as a shape. Each number that write() hands
    // dxflib as marks[k] becomes the place k, every other number stays as
    // written; the handle it takes is given back. Nothing for a shape that
    // does not hold each mark once and at most one handle.
    template <typename Write>
    std::optional<Shape> record(const std::vector<double>& marks, Write write)
    {
        Shape shape;
        marks_ = &marks;
        recording_ = &shape;
        const unsigned long handle = m_handle;
        write();
        m_handle = handle;
        recording_ = nullptr;
        marks_ = nullptr;
        std::vector<int> seen(marks.size(), 0);
        int handles = 0;
        for (int place : shape.places)
            ++(place == kHandlePlace ? handles : seen[size_t(place)]);
        if (handles > 1 || std::count(seen.begin(), seen.end(), 1) != std::ptrdiff_t(seen.size()))
            return std::nullopt;
        return shape;
    }

    // The entity of shape with these numbers in its places and the next handle:
    // what dxflib would write, without a call per group.
    void replay(const Shape& shape, std::initializer_list<double> numbers) const
    {
        const double* values = numbers.begin();
        for (size_t i = 0; i < shape.places.size(); ++i) {
            out_.append(shape.texts[i]);
            const int place = shape.places[i];
            char* out = out_.room(kFixedDecimalsRoom + 1);
            out = place == kHandlePlace ? hex(m_handle++, out)
                                        : dxflibReal(values[place], decimals(), out);
            out_.wrote(out);
        }
        out_.append(shape.texts.back());
    }

    void dxfReal(int gc, double value) const override
    {
        if (view_) {
            if (gc == 12)
                value = view_->centreX;
            else if (gc == 22)
                value = view_->centreY;
            else if (gc == 40)
                value = view_->height;
        }
        if (recording_ && marks_) {
            const auto mark = std::find(marks_->begin(), marks_->end(), value);
            if (mark != marks_->end()) {
                char code[16];
                recording_->texts.back().append(code, size_t(groupCode(gc, code) - code));
                recording_->places.push_back(int(mark - marks_->begin()));
                recording_->texts.emplace_back("\n");
                return;
            }
        }
        // As dxflib: sixteen decimals, then trailing zeros cut, one kept.
        // Written in place; no real is a handle or names an object.
        char text[16 + kFixedDecimalsRoom + 1];
        char* const start = recording_ ? text : out_.room(sizeof text);
        char* out = dxflibReal(value, decimals(), groupCode(gc, start));
        *out++ = '\n';
        if (recording_)
            recording_->texts.back().append(text, size_t(out - text));
        else
            out_.wrote(out);
    }

    void dxfInt(int gc, int value) const override
    {
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        put(gc, std::string_view(text, size_t(end - text)));
    }

    void dxfHex(int gc, int value) const override
    {
        if (recording_ && gc == 5 && (unsigned long)(unsigned(value)) == m_handle) {
            char code[16];
            recording_->texts.back().append(code, size_t(groupCode(gc, code) - code));
            recording_->places.push_back(kHandlePlace);
            recording_->texts.emplace_back("\n");
            return;
        }
        char text[16];
        put(gc, std::string_view(text, size_t(hex(unsigned(value), text) - text)));
    }

    void dxfString(int gc, const char* value) const override
    {
        put(gc, value ? std::string_view(value) : std::string_view());
    }

    void dxfString(int gc, const std::string& value) const override { put(gc, value); }

private:
    // dxflib writes no owner for its objects, and checkers then repair every
    // one. A dictionary names its entries (350) before they follow, so each
    // object's owner is the dictionary that named it; the root has none (0).
    void put(int gc, std::string_view value) const
    {
        putCode(gc, value);
        if (!objects_)
            return;
        if (gc == 5) {
            object_ = std::string(value);
            const auto owner = owners_.find(object_);
            putCode(330, owner == owners_.end() ? std::string_view("0") : owner->second);
        } else if (gc == 350) {
            owners_[std::string(value)] = object_;
        }
    }

    // As dxflib writes them: upper-case hexadecimal digits.
    static char* hex(unsigned long value, char* out)
    {
        char* const end = std::to_chars(out, out + 16, value, 16).ptr;
        for (char* c = out; c < end; ++c)
            if (*c >= 'a' && *c <= 'f')
                *c = char(*c - 'a' + 'A');
        return end;
    }

    int decimals() const { return version == DL_Codes::AC1009_MIN ? 6 : 16; }

    // The group code right-aligned in three places, its value, each on a line.
    void putCode(int gc, std::string_view value) const
    {
        if (recording_) {
            char code[16];
            recording_->texts.back().append(code, size_t(groupCode(gc, code) - code));
            recording_->texts.back().append(value);
            recording_->texts.back() += '\n';
            return;
        }
        if (value.size() > 512) {
            char code[16];
            out_.append(std::string_view(code, size_t(groupCode(gc, code) - code)));
            out_.append(value);
            out_.append('\n');
            return;
        }
        char* out = groupCode(gc, out_.room(16 + value.size() + 1));
        std::memcpy(out, value.data(), value.size());
        out += value.size();
        *out++ = '\n';
        out_.wrote(out);
    }

    mutable TextChunks out_;
    bool objects_ = false;
    mutable std::string object_;                        // the object being written
    mutable std::map<std::string, std::string> owners_; // object -> owner, as named
    std::optional<View> view_;
    Shape* recording_ = nullptr;                 // while recording, where the text goes
    const std::vector<double>* marks_ = nullptr; // the numbers that become places
};

void writeHeader(DL_Dxf& dxf, StreamDxfWriter& dw, const RibOutline& rib, DxfVersion version)
{
    dxf.writeHeader(dw);
    if (version == DxfVersion::R2000) {
        dw.dxfString(9, "$INSUNITS");
        dw.dxfInt(70, kUnitsMillimetres);
        dw.dxfString(9, "$MEASUREMENT");
        dw.dxfInt(70, kMeasurementMetric);
    }
    const QRectF box = RibBounds(rib);
    dw.dxfString(9, "$EXTMIN");
    dw.coord(10, box.left(), box.top());
    dw.dxfString(9, "$EXTMAX");
    dw.coord(10, box.right(), box.bottom());
    dw.sectionEnd();
}

// The active viewport shows the whole rib with a little room around it.
void writeViewport(DL_Dxf& dxf, StreamDxfWriter& dw, const RibOutline& rib)
{
    const QRectF box = RibBounds(rib);
    const double height =
        std::max({box.height(), box.width() / kViewAspect, 1.0}) * (1.0 + 2 * kViewMargin);
    dw.setView(StreamDxfWriter::View{box.center().x(), box.center().y(), height});
    dxf.writeVPort(dw);
    dw.setView(std::nullopt);
}

void writeTables(DL_Dxf& dxf, StreamDxfWriter& dw, const RibOutline& rib, DxfVersion version)
{
    const bool r2000 = version == DxfVersion::R2000;
    dw.sectionTables();
    writeViewport(dxf, dw, rib);

    // R12 knows BYBLOCK and BYLAYER without table entries.
    dw.tableLinetypes(r2000 ? 3 : 1);
    if (r2000) {
        dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
        dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    }
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();

    dw.tableLayers(3);
    dxf.writeLayer(dw, DL_LayerData("0", 0),
                   DL_Attributes("", kWhite, kLineWeightDefault, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData(kRibCutLayer, 0),
                   DL_Attributes("", kRed, kLineWeightDefault, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData(kRibMarkLayer, 0),
                   DL_Attributes("", kBlue, kLineWeightDefault, "CONTINUOUS", 1.0));
    dw.tableEnd();

    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();

    dxf.writeView(dw);
    dxf.writeUcs(dw);

    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();

    // Writes its own table end; the block records (2000 only) need one.
    dxf.writeDimStyle(dw, 2.5, 1.25, 0.625, 0.625, 2.5);
    if (r2000) {
        dxf.writeBlockRecord(dw);
        dw.tableEnd();
    }
    dw.sectionEnd();
}

void writeBlocks(DL_Dxf& dxf, StreamDxfWriter& dw, DxfVersion version)
{
    dw.sectionBlocks();
    if (version == DxfVersion::R2000)
        for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
            dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
            dxf.writeEndBlock(dw, name);
        }
    dw.sectionEnd();
}

void writeEntities(DL_Dxf& dxf, StreamDxfWriter& dw, const RibOutline& rib)
{
    dw.sectionEntities();
    const DL_Attributes cut(kRibCutLayer, kColorByLayer, kLineWeightByLayer, "BYLAYER", 1.0);
    const DL_Attributes mark(kRibMarkLayer, kColorByLayer, kLineWeightByLayer, "BYLAYER", 1.0);

    // A million ticks are a million entities alike but for their handle and
    // numbers: dxflib writes one, with marks for the numbers, and the rest
    // repeat its text (where dxflib's text does not hold each mark once,
    // it writes every entity itself). The marks are numbers no attribute
    // has (a line type scale of 1.0 has); depth and bulge are always zero.
    const std::vector<double> marks = {-7001.5, -7002.5, -7003.5, -7004.5};
    constexpr int kClosed = 1;
    dxf.writePolyline(dw, DL_PolylineData(int(rib.outline.size()), 0, 0, kClosed), cut);
    const std::optional<StreamDxfWriter::Shape> vertex = dw.record({marks[0], marks[1]}, [&] {
        dxf.writeVertex(dw, DL_VertexData(marks[0], marks[1], 0.0, 0.0));
    });
    for (const QPointF& p : rib.outline) {
        if (vertex)
            dw.replay(*vertex, {p.x(), p.y()});
        else
            dxf.writeVertex(dw, DL_VertexData(p.x(), p.y(), 0.0, 0.0));
    }
    dxf.writePolylineEnd(dw);

    const std::optional<StreamDxfWriter::Shape> shape = dw.record(marks, [&] {
        dxf.writeLine(dw, DL_LineData(marks[0], marks[1], 0.0, marks[2], marks[3], 0.0), mark);
    });
    const auto line = [&](const QLineF& l) {
        if (shape)
            dw.replay(*shape, {l.x1(), l.y1(), l.x2(), l.y2()});
        else
            dxf.writeLine(dw, DL_LineData(l.x1(), l.y1(), 0.0, l.x2(), l.y2(), 0.0), mark);
    };
    for (const QLineF& l : rib.beamTicks)
        line(l);
    for (const QLineF& l : RibAxisAndFocusLines(rib))
        line(l);
    dw.sectionEnd();
}

} // namespace

QString DxfVersionName(DxfVersion version)
{
    return version == DxfVersion::R12 ? QStringLiteral("R12") : QStringLiteral("2000");
}

std::optional<DxfVersion> DxfVersionNamed(const QString& name)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("R12"))
        return DxfVersion::R12;
    if (n == QLatin1String("2000") || n == QLatin1String("R2000"))
        return DxfVersion::R2000;
    return std::nullopt;
}

bool WriteRibDxf(const RibOutline& rib, const QString& path, QString* error, DxfVersion version)
{
    if (rib.outline.size() < 3)
        return CannotWrite(path, QStringLiteral("the rib has no outline."), error);

    QString reason;
    const bool written = WriteStreamAtomically(
        path,
        [&](const AtomicWrite& write) {
            const DL_Codes::version codes =
                version == DxfVersion::R12 ? DL_Codes::AC1009 : DL_Codes::AC1015;
            DL_Dxf dxf;
            // dxflib learns the version only from out(); its writer is not used.
            std::unique_ptr<DL_WriterA>(dxf.out("/dev/null", codes));
            StreamDxfWriter dw(codes, write);
            writeHeader(dxf, dw, rib, version);
            writeTables(dxf, dw, rib, version);
            writeBlocks(dxf, dw, version);
            writeEntities(dxf, dw, rib);
            if (version == DxfVersion::R2000) {
                dw.setWritingObjects(true);
                dxf.writeObjects(dw);
                dxf.writeObjectsEnd(dw);
                dw.setWritingObjects(false);
            }
            dw.dxfEOF();
            dw.finish();
        },
        &reason);
    if (!written)
        return CannotWrite(path, reason, error);
    return true;
}
