/*
 * Writes a GIF89a file by hand, since Qt cannot. gifOf lays down the header, a fixed 256-colour
 * palette and, when there is more than one frame, a loop block, then hands each frame, scaled to
 * the first one's size, to writeFrame. writeFrame maps every pixel to a palette index and feeds
 * the indices, with a clear code before every 250 of them, to CodeStream. CodeStream packs them
 * into 9-bit codes and cuts those into sub-blocks.
 */
#include "gif_writer.h"

namespace vesk::fakes {

namespace {

constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
// Literal codes between clear codes: the reader's table then never outgrows 9-bit codes.
constexpr int kCodesBetweenClears = 250;

void little16(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

quint8 paletteIndex(QRgb pixel)
{
    // Keeps the top 3 bits of red and green and the top 2 of blue: pure red 0xFF0000 gives 7 << 5
    // = 224, which the palette built in gifOf maps back to 255, 0, 0.
    return quint8((qRed(pixel) >> 5) << 5 | (qGreen(pixel) >> 5) << 2 | qBlue(pixel) >> 6);
}

// 9-bit codes, least significant bit first, cut into sub-blocks of at most 255 bytes.
class CodeStream
{
public:
    explicit CodeStream(QByteArray &out)
        : _out(out)
    { }
    void put(int code)
    {
        // New codes go in above the bits still waiting; eight codes make 72 bits, exactly nine
        // bytes.
        _bits |= quint32(code) << _count;
        _count += 9;
        while (_count >= 8) {
            byte(quint8(_bits & 0xFF));
            _bits >>= 8;
            _count -= 8;
        }
    }
    void end()
    {
        // The last code's leftover bits go out as one byte padded with zero bits, and the empty
        // sub-block appended after the flush ends the data.
        if (_count > 0)
            byte(quint8(_bits & 0xFF));
        flush();
        _out.append('\0');
    }

private:
    void byte(quint8 value)
    {
        _block.append(char(value));
        if (_block.size() == 255)
            flush();
    }
    void flush()
    {
        if (_block.isEmpty())
            return;
        _out.append(char(_block.size()));
        _out.append(_block);
        _block.clear();
    }

    QByteArray &_out;
    QByteArray _block;
    quint32 _bits = 0;
    int _count = 0;
};

void writeFrame(QByteArray &out, const QImage &frame, int frameDelayMs)
{
    if (frameDelayMs > 0) {
        out.append("\x21\xF9\x04\x00", 4);
        // GIF counts the delay in hundredths of a second, so 250 ms becomes 25 and anything under
        // 10 ms becomes 0.
        little16(out, frameDelayMs / 10);
        out.append("\x00\x00", 2);
    }
    out.append('\x2C');
    little16(out, 0);
    little16(out, 0);
    little16(out, frame.width());
    little16(out, frame.height());
    out.append('\0');
    out.append('\x08');
    CodeStream codes(out);
    const QImage pixels = frame.convertToFormat(QImage::Format_RGB32);
    // Starting at the limit makes the very first code of the frame a clear code.
    int sinceClear = kCodesBetweenClears;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (sinceClear == kCodesBetweenClears) {
                codes.put(kClearCode);
                sinceClear = 0;
            }
            codes.put(paletteIndex(line[x]));
            ++sinceClear;
        }
    }
    codes.put(kEndCode);
    codes.end();
}

} // namespace

QByteArray gifOf(const QList<QImage> &frames, int frameDelayMs)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.first().size();
    QByteArray out("GIF89a");
    out.reserve(qsizetype(size.width()) * size.height() * 9 / 8 * frames.size() + 1024);
    little16(out, size.width());
    little16(out, size.height());
    // A global table of 256 colours.
    out.append('\xF7');
    out.append("\x00\x00", 2);
    for (int i = 0; i < 256; ++i) {
        // Entry i holds the colour that paletteIndex maps to i, with each channel spread over 0 to
        // 255: a 3-bit 7 or a 2-bit 3 gives 255.
        out.append(char(((i >> 5) & 7) * 255 / 7));
        out.append(char(((i >> 2) & 7) * 255 / 7));
        out.append(char((i & 3) * 255 / 3));
    }
    if (frames.size() > 1) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        little16(out, 0);
        out.append('\0');
    }
    for (const QImage &frame : frames)
        writeFrame(out, frame.scaled(size), frames.size() > 1 ? frameDelayMs : 0);
    out.append('\x3B');
    return out;
}

} // namespace vesk::fakes
