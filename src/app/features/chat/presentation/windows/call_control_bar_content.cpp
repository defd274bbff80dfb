/*
 * Builds the call-control window's home page as one column: the bar on top and, below it, either
 * the one-to-one preview or the group view. The group view is created the first time the snapshot
 * lists a group, and only then. Each model change runs refresh, which picks the preview, shows and
 * refreshes only that one, and creates or deletes the statistics overlay to follow the model's
 * switch. It then places the overlay along the bottom of whichever preview area is showing.
 */
#include "call_control_bar_content.h"

#include "call_control_bar.h"
#include "call_control_layout.h"
#include "call_control_preview_area.h"
#include "call_control_window_model.h"
#include "call_debug_stats_overlay.h"
#include "group_huddle_preview_area.h"

#include <QVBoxLayout>

namespace vesk {

CallControlBarContent::CallControlBarContent(CallControlWindowModel &model,
                                             std::shared_ptr<const DiagnosticLogService> logService,
                                             QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _logService(std::move(logService))
    , _bar(new CallControlBar(model, this))
    , _preview(new CallControlPreviewArea(model, this))
{
    setObjectName(QStringLiteral("callControlContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    column->addWidget(_preview, 1);
    // The window may be made small: the preview gives way, the bar keeps its buttons.
    _preview->setMinimumSize(0, 0);
    // Each model change rebuilds the page, and the call below builds it once from the current
    // snapshot.
    connect(&_model, &CallControlWindowModel::changed, this, &CallControlBarContent::refresh);
    refresh();
}

GroupHuddlePreviewArea *CallControlBarContent::groupView() const
{
    return _group;
}

CallDebugStatsOverlay *CallControlBarContent::statsOverlay() const
{
    return _stats;
}

void CallControlBarContent::setLogService(std::shared_ptr<const DiagnosticLogService> logService)
{
    _logService = std::move(logService);
    // Deleting the overlay lets the refresh below build a new one on the new service while
    // statistics are on; the QPointer clears itself, so refresh sees no overlay.
    delete _stats.data();
    refresh();
}

void CallControlBarContent::refresh()
{
    const bool group = CallControlLayout::choosePreview(_model.snapshot(), _model.screenSocket())
        == CallControlLayout::Preview::group;
    _bar->refresh(!group);
    if (group && !_group) {
        _group = new GroupHuddlePreviewArea(_model, this);
        // Index 1 puts the group view between the bar and the preview, with the same stretch as
        // the preview.
        static_cast<QVBoxLayout *>(layout())->insertWidget(1, _group, 1);
    }
    if (_group) {
        _group->setVisible(group);
        if (group)
            _group->refresh();
    }
    _preview->setVisible(!group);
    if (!group)
        _preview->refresh();

    // The overlay's life follows the model's switch: it is created on the first refresh with
    // statistics on and deleted on the first refresh with them off.
    if (_model.showStats() && !_stats) {
        _stats = new CallDebugStatsOverlay(_logService, this);
        _stats->show();
    } else if (!_model.showStats() && _stats) {
        // Switched off: the next opening starts afresh.
        delete _stats.data();
    }
    if (_stats) {
        const QVariantMap &snapshot = _model.snapshot();
        _stats->setInputs(_model.snapshotRevision(), snapshot.value(QStringLiteral("frameStats")),
                          CallControlLayout::text(snapshot, QStringLiteral("myEmail")));
        placeStats();
    }
}

void CallControlBarContent::placeStats()
{
    if (!_stats)
        return;
    // The overlay covers the visible area: the preview, or the group view once it exists and the
    // preview is hidden.
    const QRect area = _preview->isVisible() || !_group ? _preview->geometry() : _group->geometry();
    const int width = std::max(0, area.width() - 16);
    // The height is the overlay's height for the width, or its size hint when it reports none,
    // capped at the area height less 8. For example, a 400x300 area gives a width of 384 and a cap
    // of 292.
    const int height = std::min(_stats->heightForWidth(width) > 0 ? _stats->heightForWidth(width)
                                                                  : _stats->sizeHint().height(),
                                std::max(0, area.height() - 8));
    // The overlay is pinned 8 pixels in from the left and bottom, and bottom()+1 is the area's
    // exclusive bottom edge. A 300-high area at top 40 puts a 100-high overlay at y 232, and raise
    // keeps it above the preview.
    _stats->setGeometry(area.left() + 8, area.bottom() + 1 - 8 - height, width, height);
    _stats->raise();
}

void CallControlBarContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeStats();
}

} // namespace vesk
