#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace vesk {

class CallControlBar;
class CallControlPreviewArea;
class CallControlWindowModel;
class CallDebugStatsOverlay;
class DiagnosticLogService;
class GroupHuddlePreviewArea;

// The call-control window's home page: the bar across the top and, filling the rest, the group view
// when the snapshot lists a group (even an empty one), otherwise the one-to-one preview; over it the
// statistics overlay while switched on. Rebuilt from the model on every change.
class CallControlBarContent : public QWidget
{
    Q_OBJECT

public:
    CallControlBarContent(CallControlWindowModel &model,
                          std::shared_ptr<const DiagnosticLogService> logService, QWidget *parent = nullptr);

    CallControlBar *bar() const { return _bar; }
    CallControlPreviewArea *preview() const { return _preview; }
    GroupHuddlePreviewArea *groupView() const;
    CallDebugStatsOverlay *statsOverlay() const;
    void setLogService(std::shared_ptr<const DiagnosticLogService> logService);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeStats();

    CallControlWindowModel &_model;
    std::shared_ptr<const DiagnosticLogService> _logService;
    CallControlBar *_bar;
    CallControlPreviewArea *_preview;
    QPointer<GroupHuddlePreviewArea> _group;
    QPointer<CallDebugStatsOverlay> _stats;
};

} // namespace vesk
