#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

// A text drawn as a QR code (8-bit, error correction level M) on white, with a four-module quiet zone
// inside `side` px and, around it, `padding` px more of the white ground with corners rounded by
// `radius`. Every module is a whole number of device pixels and the code is centred, so it stays sharp at
// any device pixel ratio. A text the encoder refuses draws the white ground alone.
class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kQuietZoneModules = 4;

    explicit QrCodeView(int side, int padding = 0, int radius = 0, QWidget *parent = nullptr);

    void setText(const QString &text);
    // Drops the text (and the modules made from it).
    void clear();
    QString text() const { return _text; }
    // Modules per side; 0 when nothing is drawn.
    int moduleCount() const { return _width; }
    bool isDark(int x, int y) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    QByteArray _modules; // one byte per module, row by row: 1 dark
    int _width = 0;
    int _side;
    int _radius;
};

} // namespace vesk
