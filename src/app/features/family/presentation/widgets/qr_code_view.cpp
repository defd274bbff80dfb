#include "qr_code_view.h"

#include "core/log.h"
#include "tulvane/tulvane_colors.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <qrencode.h>

namespace vesk {

namespace colors = tulvane::colors;

QrCodeView::QrCodeView(int side, int padding, int radius, QWidget *parent)
    : QWidget(parent)
    , _side(side)
    , _radius(radius)
{
    setObjectName(QStringLiteral("qrCodeView"));
    setFixedSize(side + 2 * padding, side + 2 * padding);
    // Square corners cover every pixel; rounded ones let the surface behind show.
    setAttribute(Qt::WA_OpaquePaintEvent, radius == 0);
}

void QrCodeView::setText(const QString &text)
{
    clear();
    _text = text;
    const QByteArray utf8 = text.toUtf8();
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) {
        // The text may be a pairing code: its length only.
        logLine("QrCodeView", QStringLiteral("the encoder refused a text of %1 bytes").arg(utf8.size()));
        update();
        return;
    }
    _width = code->width;
    _modules.resize(qsizetype(_width) * _width);
    for (int i = 0; i < _width * _width; ++i)
        _modules[i] = char(code->data[i] & 1);
    QRcode_free(code);
    update();
}

void QrCodeView::clear()
{
    // Overwritten before it goes: the text may be a credential.
    _text.fill(QLatin1Char(' '));
    _text.clear();
    _modules.fill('\0');
    _modules.clear();
    _width = 0;
    update();
}

bool QrCodeView::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _width)
        return false;
    return _modules.at(qsizetype(y) * _width + x) != 0;
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors::white);
        painter.drawRoundedRect(rect(), _radius, _radius);
    } else {
        painter.fillRect(rect(), colors::white);
    }
    if (_width == 0)
        return;
    // Work in device pixels so every module edge falls on a pixel edge.
    // The scale the painter really draws at (a screen's ratio, or that of the image a grab renders into).
    const qreal ratio = painter.deviceTransform().m11() > 0 ? painter.deviceTransform().m11() : 1.0;
    const int deviceSide = int(std::floor(_side * ratio));
    const int module = qMax(1, deviceSide / (_width + 2 * kQuietZoneModules));
    const int offsetX = (int(std::floor(width() * ratio)) - module * _width) / 2;
    const int offsetY = (int(std::floor(height() * ratio)) - module * _width) / 2;
    painter.scale(1 / ratio, 1 / ratio);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < _width; ++y) {
        for (int x = 0; x < _width; ++x) {
            if (isDark(x, y))
                painter.fillRect(QRect(offsetX + x * module, offsetY + y * module, module, module),
                                 colors::black);
        }
    }
}

} // namespace vesk
