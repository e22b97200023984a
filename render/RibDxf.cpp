#include "RibDxf.h"

#include "FileErrorText.h"

#include "AtomicFile.h"
#include "TextChunks.h"

#include <dl_dxf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// "00" to "99", two characters each.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[size_t(2 * i)] = char('0' + i / 10);
        pairs[size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

// value < 10^8 as exactly eight digits.
char* eightDigits(std::uint32_t value, char* out)
{
    const std::uint32_t high = value / 10000, low = value % 10000;
    for (std::uint32_t pair : {high / 100, high % 100, low / 100, low % 100}) {
        std::memcpy(out, kDigitPairs.data() + 2 * pair, 2);
        out += 2;
    }
    return out;
}

// A number as dxflib writes it ("%.16f", then trailing zeros cut, one
// kept), for magnitudes below 2^53: whole part and fraction apart, the
// fraction's sixteen decimals rounded exactly (half to even, as printf and
// std::to_chars round) from its binary digits by one wide multiplication.
// A general formatter spent most of a large file's time here.
char* sixteenDecimals(double value, char* out)
{
    if (std::signbit(value))
        *out++ = '-';
    const double magnitude = std::fabs(value);
    auto whole = std::uint64_t(magnitude);             // below 2^53: exact, and the floor
    const double fraction = magnitude - double(whole); // exact
    std::uint64_t decimals = 0;
    const auto bits = std::bit_cast<std::uint64_t>(fraction);
    const int exponent = int(bits >> 52); // biased; 0 is zero or far below a decimal
    if (exponent > 0) {
        // fraction = mantissa * 2^(exponent - 1075), so
        // fraction * 10^16 = mantissa * 5^16 / 2^down, exactly.
        const std::uint64_t mantissa =
            (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
        const int down = 1059 - exponent;
        if (down < 120) { // else below half of the last decimal
            using Wide = unsigned __int128;
            const Wide scaled = Wide(mantissa) * 152587890625ULL; // 5^16
            const Wide rest = scaled & ((Wide(1) << down) - 1);
            const Wide half = Wide(1) << (down - 1);
            decimals = std::uint64_t(scaled >> down);
            if (rest > half || (rest == half && (decimals & 1) != 0))
                ++decimals;
        }
        constexpr std::uint64_t kUnit = 10000000000000000ULL; // 10^16
        if (decimals == kUnit) {
            decimals = 0;
            ++whole;
        }
    }
    out = std::to_chars(out, out + 24, whole).ptr;
    *out++ = '.';
    if (decimals == 0) {
        *out++ = '0';
        return out;
    }
    char* const first = out;
    out = eightDigits(std::uint32_t(decimals / 100000000), out);
    out = eightDigits(std::uint32_t(decimals % 100000000), out);
    while (out[-1] == '0' && out - first > 1)
        --out;
    return out;
}

// A number with decimals after the point, as printf's "%.*f" with trailing
// zeros cut and one kept; out has room for 400 characters.
char* fixedDecimals(double value, int decimals, char* out)
{
    if (decimals == 16 && std::isfinite(value) && std::fabs(value) < 0x1p53)
        return sixteenDecimals(value, out);
    const auto [end, ec] = std::to_chars(out, out + 400, value, std::chars_format::fixed, decimals);
    size_t length = ec == std::errc() ? size_t(end - out) : 0;
    if (const char* dot = static_cast<const char*>(std::memchr(out, '.', length))) {
        size_t keep = size_t(dot - out) + 2;
        for (size_t i = keep; i < length; ++i)
            if (out[i] != '0')
                keep = i + 1;
        length = std::min(length, keep);
    }
    return out + length;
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
        // As dxflib: sixteen decimals, then trailing zeros cut, one kept.
        // Written in place; no real is a handle or names an object.
        char* out = groupCode(gc, out_.room(16 + 400 + 1));
        out = fixedDecimals(value, version == DL_Codes::AC1009_MIN ? 6 : 16, out);
        *out++ = '\n';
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
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, unsigned(value), 16).ptr;
        for (char* c = text; c < end; ++c)
            if (*c >= 'a' && *c <= 'f')
                *c = char(*c - 'a' + 'A');
        put(gc, std::string_view(text, size_t(end - text)));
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

    // The group code right-aligned in three places, its value, each on a line.
    void putCode(int gc, std::string_view value) const
    {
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

    constexpr int kClosed = 1;
    dxf.writePolyline(dw, DL_PolylineData(int(rib.outline.size()), 0, 0, kClosed), cut);
    for (const QPointF& p : rib.outline)
        dxf.writeVertex(dw, DL_VertexData(p.x(), p.y(), 0.0, 0.0));
    dxf.writePolylineEnd(dw);

    const auto line = [&](const QLineF& l) {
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
