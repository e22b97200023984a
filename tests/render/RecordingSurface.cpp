/*
 * Records a print surface. Each document or drawing call appends one SurfaceCall to calls, in call
 * order, and the query methods then slice that record by kind, by page, or into text for failure
 * messages. Measuring text is the one call that records nothing: it answers from the extents table
 * or from the fixed width per character and line height.
 */
#include "RecordingSurface.h"

#include <sstream>

std::string SurfaceCall::toString() const
{
    std::ostringstream s;
    switch (kind) {
    case Title:
        s << "title " << text.toStdString();
        break;
    case Copies:
        s << "copies " << a;
        break;
    case Begin:
        s << "begin";
        break;
    case NewPage:
        s << "newPage";
        break;
    case End:
        s << "end";
        break;
    case PenColor:
        s << "pen " << color.name().toStdString();
        break;
    case MoveTo:
        s << "moveTo " << a << ' ' << b;
        break;
    case LineTo:
        s << "lineTo " << a << ' ' << b;
        break;
    case Font:
        s << "font " << text.toStdString() << ' ' << a;
        break;
    case TextOut:
        s << "textOut " << a << ' ' << b << ' ' << text.toStdString();
        break;
    case StretchDraw:
        s << "stretchDraw " << a << ' ' << b << ' ' << c << ' ' << d << " image "
          << imageSize.width() << 'x' << imageSize.height();
        break;
    }
    return s.str();
}

namespace {
// Fills only the fields every call shares. Callers that carry a colour, an image size or a
// rectangle's far edges set those on the returned call before storing it.
SurfaceCall make(SurfaceCall::Kind kind, int a = 0, int b = 0, QString text = {})
{
    SurfaceCall call;
    call.kind = kind;
    call.a = a;
    call.b = b;
    call.text = std::move(text);
    return call;
}
} // namespace

void RecordingSurface::setTitle(const QString& title)
{
    calls.push_back(make(SurfaceCall::Title, 0, 0, title));
}

void RecordingSurface::setCopies(int copies)
{
    calls.push_back(make(SurfaceCall::Copies, copies));
}

bool RecordingSurface::beginDoc()
{
    // A refused start leaves no Begin in the record, so pages() sees no page opened.
    if (refuseBegin)
        return false;
    calls.push_back(make(SurfaceCall::Begin));
    return true;
}

void RecordingSurface::newPage()
{
    calls.push_back(make(SurfaceCall::NewPage));
}

void RecordingSurface::endDoc()
{
    calls.push_back(make(SurfaceCall::End));
}

void RecordingSurface::setPenColor(const QColor& color)
{
    SurfaceCall call = make(SurfaceCall::PenColor);
    call.color = color;
    calls.push_back(call);
}

void RecordingSurface::moveTo(int x, int y)
{
    calls.push_back(make(SurfaceCall::MoveTo, x, y));
}

void RecordingSurface::lineTo(int x, int y)
{
    calls.push_back(make(SurfaceCall::LineTo, x, y));
}

void RecordingSurface::setFont(const QString& name, int pointSize)
{
    calls.push_back(make(SurfaceCall::Font, pointSize, 0, name));
}

QSize RecordingSurface::textExtent(const QString& text)
{
    const auto it = extents.constFind(text);
    if (it != extents.constEnd())
        return *it;
    // Fallback measure: with charWidth 20 and lineHeight 80, "250,0" measures 100 by 80, and an
    // empty text measures 0 by 0.
    return QSize(charWidth * int(text.size()), text.isEmpty() ? 0 : lineHeight);
}

void RecordingSurface::textOut(int x, int y, const QString& text)
{
    calls.push_back(make(SurfaceCall::TextOut, x, y, text));
}

void RecordingSurface::stretchDraw(const QRect& target, const QImage& image)
{
    SurfaceCall call = make(SurfaceCall::StretchDraw, target.left(), target.top());
    // Right and bottom as exclusive edges, the way the layout computes them.
    call.c = target.left() + target.width();
    call.d = target.top() + target.height();
    call.imageSize = image.size();
    calls.push_back(call);
}

std::vector<SurfaceCall> RecordingSurface::only(SurfaceCall::Kind kind) const
{
    std::vector<SurfaceCall> result;
    for (const SurfaceCall& call : calls)
        if (call.kind == kind)
            result.push_back(call);
    return result;
}

int RecordingSurface::count(SurfaceCall::Kind kind) const
{
    return int(only(kind).size());
}

std::vector<std::vector<SurfaceCall>> RecordingSurface::pages() const
{
    std::vector<std::vector<SurfaceCall>> result;
    // Whether a page is collecting. Without it, calls after End would be added to the last page.
    bool open = false;
    for (const SurfaceCall& call : calls) {
        // Every Begin or NewPage opens a fresh page, even a NewPage after End. The Begin, NewPage
        // and End calls themselves, and anything before the first Begin, are kept out of the
        // pages.
        if (call.kind == SurfaceCall::Begin || call.kind == SurfaceCall::NewPage) {
            result.emplace_back();
            open = true;
        } else if (call.kind == SurfaceCall::End) {
            open = false;
        } else if (open) {
            result.back().push_back(call);
        }
    }
    return result;
}

std::string RecordingSurface::dump() const
{
    std::string out;
    for (const SurfaceCall& call : calls)
        out += call.toString() + '\n';
    return out;
}
