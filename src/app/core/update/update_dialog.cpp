/*
 * A modal update dialog showing a header, release notes, download progress, an installer-ready
 * card and action buttons in one scrolling column, driven by an UpdateInstallFlow. Each
 * stateChanged from the flow re-renders every part from the flow's state, and the buttons call
 * back into the flow or dismiss the dialog. open places a new dialog in the overlay's modal layer.
 * The dialog's width and compact form follow the main window, which it starts watching on its
 * first show; its height follows the content, and every change makes the enclosing layer relayout.
 */
#include "update_dialog.h"

#include "core/constants/app_constants.h"
#include "core/update/update_action_buttons.h"
#include "core/update/update_dialog_header.h"
#include "core/update/update_download_progress.h"
#include "core/update/update_install_flow.h"
#include "core/update/update_installer_ready_card.h"
#include "core/update/update_release_notes.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// The dialog is never taller than this share of the window's height; anything beyond it scrolls.
constexpr double kMaxHeightShare = 0.85;

} // namespace

UpdateDialog::UpdateDialog(HttpClient &http, UpdateInfo info, UpdateEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , _flow(new UpdateInstallFlow(http, info, std::move(environment), this))
    , _scroll(new QScrollArea(this))
    , _header(new UpdateDialogHeader(info.title, AppConstants::runningVersion(), info.version))
    , _progress(new UpdateDownloadProgress)
    , _ready(new UpdateInstallerReadyCard)
    , _buttons(new UpdateActionButtons)
{
    setObjectName(QStringLiteral("updateDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area, its viewport and the content are transparent, so the layer's surface shows
    // through.
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    _column = new QVBoxLayout(content);
    _column->setSpacing(18);
    _column->addWidget(_header);
    _column->addWidget(new UpdateReleaseNotes(info.notes));
    _column->addWidget(_progress);
    _column->addWidget(_ready);
    _column->addWidget(_buttons);
    _scroll->setWidget(content);
    outer->addWidget(_scroll);
    // The content's height can change after it has been laid out (the installer's path takes a second
    // line once the card knows its width): the dialog then takes the new height.
    content->installEventFilter(this);

    connect(_flow, &UpdateInstallFlow::stateChanged, this, &UpdateDialog::render);
    connect(_flow, &UpdateInstallFlow::closeRequested, this, &UpdateDialog::dismiss);
    connect(_buttons, &UpdateActionButtons::closeClicked, this, &UpdateDialog::dismiss);
    connect(_buttons, &UpdateActionButtons::updateClicked, this, [this] { _flow->startUpdate(); });
    connect(_buttons, &UpdateActionButtons::openClicked, this, [this] { _flow->openInstaller(); });
    // Rendering once here sets every part's first visibility before the flow changes state.
    render();
}

tulvane::TulvaneModalLayer *UpdateDialog::open(QWidget *context, HttpClient &http, const UpdateInfo &info,
                                               const UpdateEnvironment &environment)
{
    auto *dialog = new UpdateDialog(http, info, environment);
    tulvane::TulvaneLayerOptions options;
    // A mandatory update can be closed neither by a click outside it nor by Escape.
    options.dismissOnBarrierClick = !info.mandatory;
    options.closeOnEscape = !info.mandatory;
    options.initialFocus = dialog->_buttons->updateButton();
    options.surface = colors::panel;
    return tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
}

void UpdateDialog::render()
{
    const UpdateDownloadState &state = _flow->state();
    // The progress area appears once a download has begun, an installer is ready or any status
    // text is set, for example a failure message after the download stopped.
    const bool begun = state.downloading || state.installerReady || !state.statusText.isEmpty();
    _progress->setVisible(begun);
    _progress->setProgress(state.progress, state.statusText, state.failed);
    _ready->setVisible(state.installerReady);
    // Without a path the card gets an empty text, and the buttons are told that no path is known,
    // so "Abrir Instalador" is not offered.
    _ready->setInstallerPath(state.installerPath.value_or(QString()));
    _buttons->setState(state.downloading, state.verifying, state.installerReady,
                       state.installerPath.has_value());
    // Visibility changes alter the content's height, so the layer is asked to resize now.
    fitContent();
}

void UpdateDialog::fitContent()
{
    updateGeometry();
    // Outside a layer, for example during construction, only updateGeometry takes effect.
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->relayout();
}

void UpdateDialog::dismiss()
{
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
}

QSize UpdateDialog::sizeHint() const
{
    // Before the first show, _window is not set, and the current top-level window stands in for
    // it.
    const QWidget *host = _window ? _window.data() : window();
    const int available = host ? host->width() : kMaxWidth;
    // The width is the host's minus 32, at least 240 and at most kMaxWidth; for example, a
    // 400-wide host gives 368 when kMaxWidth is larger.
    const int width = qMin(kMaxWidth, qMax(available - 32, 240));
    const int margins = _compact ? 16 : 24;
    // The height is asked for the width inside both side margins. A non-positive answer means the
    // content has no height-for-width, and its plain size hint is used instead.
    const int contentHeight = _scroll->widget()->heightForWidth(width - 2 * margins);
    const int wanted = contentHeight > 0 ? contentHeight : _scroll->widget()->sizeHint().height();
    // Without a host, the cap equals the wanted height, so nothing is cut.
    const int cap = host ? int(host->height() * kMaxHeightShare) : wanted;
    return {width, qMin(wanted, cap)};
}

void UpdateDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show binds the window and installs the filter; later shows keep that window.
    if (!_window) {
        _window = window();
        _window->installEventFilter(this);
        followWindowWidth();
    }
}

bool UpdateDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Resize)
        followWindowWidth();
    else if (watched == _scroll->widget() && event->type() == QEvent::LayoutRequest)
        fitContent();
    // Neither event is consumed; both pass on to their targets.
    return QWidget::eventFilter(watched, event);
}

void UpdateDialog::followWindowWidth()
{
    // Without a window, the wide form is used.
    const bool compact = _window && _window->width() < kCompactBelowWidth;
    _compact = compact;
    const int margins = compact ? 16 : 24;
    // These margins match the 16 or 24 that sizeHint subtracts on each side, so the height it asks
    // for fits the real column.
    _column->setContentsMargins(margins, margins, margins, margins);
    _header->setCompact(compact);
    _buttons->setCompact(compact);
    fitContent();
}

} // namespace vesk
