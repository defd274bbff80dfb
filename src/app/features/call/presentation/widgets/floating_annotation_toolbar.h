#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace vesk {

// The pill over a shared screen that switches between navigating and drawing laser strokes, picks the
// laser colour and clears the drawings. It keeps no state: the host sets the mode and colour and
// reacts to the signals.
class FloatingAnnotationToolbar : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kNavigationTip = QStringLiteral("Modo Navegação (Cursor normal)");
    static inline const QString kLaserTip = QStringLiteral("Pincel Laser (Desenho temporário)");
    static inline const QString kClearTip = QStringLiteral("Limpar todos os desenhos");

    explicit FloatingAnnotationToolbar(QWidget *parent = nullptr);

    void setDrawingEnabled(bool enabled);
    void setColor(const QColor &colour);
    bool drawingEnabled() const { return _drawingEnabled; }

    QToolButton *navigationButton() const { return _navigation; }
    QToolButton *laserButton() const { return _laser; }
    QToolButton *clearButton() const { return _clear; }
    const QList<QToolButton *> &swatches() const { return _swatches; }
    // The index of the swatch drawn as selected, or -1.
    int selectedSwatch() const;

Q_SIGNALS:
    void modeChanged(bool drawing);
    void colorSelected(const QColor &colour);
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *iconButton(const QString &tip);
    QWidget *separator();
    void refresh();

    bool _drawingEnabled = false;
    QColor _colour;
    QToolButton *_navigation;
    QToolButton *_laser;
    QToolButton *_clear;
    QList<QToolButton *> _swatches;
    // The pill as painted at the present size and pixel density.
    QPixmap _pill;
};

} // namespace vesk
