/*
 * Moves the mode tabs between the header's single row and a line of their own under it. Each
 * resize re-measures the width the row would need with the title and status unwrapped, and moves
 * the tabs only when that choice changes.
 */
#include "camera_capture_header.h"

#include "camera_mode_tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int kSpacing = 12;

// The label's text measured as one unwrapped line, whatever wrapping the label currently applies.
int oneLineWidth(const QLabel *label)
{
    return label->fontMetrics().horizontalAdvance(label->text());
}

} // namespace

CameraCaptureHeader::CameraCaptureHeader(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , _parts(parts)
    , _row(new QHBoxLayout)
    , _lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("cameraHeader"));
    _lines->setContentsMargins(0, 0, 0, 0);
    _lines->setSpacing(kSpacing);
    _lines->addLayout(_row);
    _row->setSpacing(kSpacing);
    _row->addWidget(parts.icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(parts.title);
    texts->addWidget(parts.status);
    _row->addLayout(texts, 1);
    _row->addWidget(parts.tabs);
    _row->addWidget(parts.close);
}

bool CameraCaptureHeader::tabsOnOwnLine() const
{
    return _row->indexOf(_parts.tabs) < 0;
}

void CameraCaptureHeader::placeTabs()
{
    const int texts = qMax(oneLineWidth(_parts.title), oneLineWidth(_parts.status));
    // Three spacings separate the row's four items (icon, texts, tabs, close). For example, 28 +
    // 200 + 180 + 36 + 36 = 480, so a header narrower than 480 puts the tabs on their own line.
    const int oneLine = _parts.icon->sizeHint().width() + texts + _parts.tabs->sizeHint().width()
        + _parts.close->sizeHint().width() + 3 * kSpacing;
    const bool apart = width() < oneLine;
    // The tabs are already where they belong, so repeated calls from resizes and refreshes move
    // nothing.
    if (apart == tabsOnOwnLine())
        return;
    if (apart) {
        _row->removeWidget(_parts.tabs);
        _lines->addWidget(_parts.tabs, 0, Qt::AlignLeft);
    } else {
        _lines->removeWidget(_parts.tabs);
        // Reinserted just before the close button, so the row keeps its icon, texts, tabs, close
        // order.
        _row->insertWidget(_row->indexOf(_parts.close), _parts.tabs);
    }
}

void CameraCaptureHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTabs();
}

} // namespace vesk
