/*
 * Shows the peer's shared screen inside the call-control window and stacks the annotation and
 * camera layers on top of it. CallControlWindowModel supplies all state: user, strokes, laser flag
 * and colour, camera layout and side. Widget signals go straight back to its slots. refresh()
 * passes in the sockets and camera port and copies the model state into the widgets. syncLayers()
 * shows the canvas, corner buttons and toolbar only once the frame view has a frame, and
 * syncBubbles() fills the camera bubbles only when the layout puts the cameras over the screen.
 * Each of these paths ends in place(), which recomputes all geometry and the stacking order.
 */
#include "screen_preview.h"

#include "call_control_layout.h"
#include "call_control_window_model.h"
#include "camera_overlay_bubble.h"
#include "corner_mask.h"
#include "features/call/presentation/widgets/call_icons.h"
#include "features/call/presentation/widgets/floating_annotation_toolbar.h"
#include "features/call/presentation/widgets/laser_canvas_overlay.h"
#include "frame_stream_view.h"
#include "tulvane/tulvane_call_colors.h"
#include "windows_media_camera/local_camera_preview.h"

#include <QToolButton>

namespace vesk {

namespace {

namespace callColors = tulvane::call;
// Matches the 15px border-radius in roundButton(), which is half the size and makes the buttons
// circles.
constexpr int kRoundButton = 30;
constexpr int kEdge = 6;

} // namespace

// _location and _expand are made through roundButton(), which parents them to this widget.
ScreenPreview::ScreenPreview(CallControlWindowModel &model, QWidget *parent)
    : QWidget(parent)
    , _model(model)
    , _frames(new FrameStreamView(FrameStreamView::Fit::letterbox, 18, this))
    , _canvas(new LaserCanvasOverlay(this))
    , _corners(new CornerMask(14, callColors::panel, this))
    , _location(roundButton())
    , _expand(roundButton())
    , _ownBubble(new CameraOverlayBubble(this))
    , _peerBubble(new CameraOverlayBubble(this))
    , _toolbar(new FloatingAnnotationToolbar(this))
{
    setObjectName(QStringLiteral("screenPreview"));
    _canvas->setImageAspectRatio(16.0 / 9.0);
    _expand->setIcon(CallIcons::icon(CallIcons::Kind::expand, callColors::roundButtonIcon));
    _expand->setToolTip(QStringLiteral("Ver em tela maior"));
    _expand->setAccessibleName(_expand->toolTip());
    // Bubbles stay hidden until refresh() decides whether cameras float over the screen.
    _ownBubble->hide();
    _peerBubble->hide();

    // The first frame is what unlocks the layers, so layer visibility is re-checked as soon as it
    // arrives.
    connect(_frames, &FrameStreamView::firstFrame, this, &ScreenPreview::syncLayers);
    connect(_canvas, &LaserCanvasOverlay::strokeCompleted, &_model, &CallControlWindowModel::finishStroke);
    connect(_toolbar, &FloatingAnnotationToolbar::modeChanged, &_model,
            &CallControlWindowModel::setLaserEnabled);
    connect(_toolbar, &FloatingAnnotationToolbar::colorSelected, this,
            [this](const QColor &colour) { _model.setLaserColor(colour.rgba()); });
    connect(_toolbar, &FloatingAnnotationToolbar::clearRequested, &_model,
            &CallControlWindowModel::clearStrokes);
    connect(_expand, &QToolButton::clicked, &_model, &CallControlWindowModel::expandScreenView);
    connect(_location, &QToolButton::clicked, &_model, &CallControlWindowModel::toggleCameraLayout);
    connect(_ownBubble, &CameraOverlayBubble::tapped, &_model, &CallControlWindowModel::toggleOwnCameraSide);
    // Tapping either bubble swaps the two bubbles' sides.
    connect(_peerBubble, &CameraOverlayBubble::tapped, &_model, &CallControlWindowModel::toggleOwnCameraSide);
    syncLayers();
}

QToolButton *ScreenPreview::roundButton()
{
    auto *button = new QToolButton(this);
    button->setFixedSize(kRoundButton, kRoundButton);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 15px; border: none; }"
                       "QToolButton:focus { border: 2px solid %2; }")
            .arg(callColors::css(callColors::roundButton), callColors::css(callColors::controlFocus)));
    return button;
}

void ScreenPreview::refresh(std::optional<quint16> ownCameraPort, RemoteScreenSocket *screen,
                            RemoteScreenSocket *remoteCamera)
{
    _frames->setSocket(screen);
    const QVariantMap &snapshot = _model.snapshot();
    _canvas->setUser(CallControlLayout::text(snapshot, QStringLiteral("myUserId")),
                     CallControlLayout::text(snapshot, QStringLiteral("myUserName")));
    _canvas->setStrokes(_model.strokes());
    _canvas->setDrawingEnabled(_model.laserEnabled());
    _canvas->setColor(_model.laserColor());
    _toolbar->setDrawingEnabled(_model.laserEnabled());
    _toolbar->setColor(QColor::fromRgba(_model.laserColor()));

    const bool overlay = _model.overlayOnScreen();
    // Counts cameras whatever the layout, so the location button still appears when the cameras
    // sit in the sidebar.
    _anyCamera = ownCameraPort || remoteCamera;
    _location->setIcon(CallIcons::icon(overlay ? CallIcons::Kind::sidebar : CallIcons::Kind::pictureInPicture,
                                       callColors::roundButtonIcon));
    _location->setToolTip(overlay ? QStringLiteral("Fixar câmeras na barra lateral")
                                  : QStringLiteral("Flutuar câmeras sobre a apresentação"));
    _location->setAccessibleName(_location->toolTip());
    // In the sidebar layout both bubbles get nothing, which hides and empties them.
    syncBubbles(overlay ? ownCameraPort : std::nullopt, overlay ? remoteCamera : nullptr);
    syncLayers();
}

void ScreenPreview::syncBubbles(std::optional<quint16> ownCameraPort, RemoteScreenSocket *remoteCamera)
{
    // A new LocalCameraPreview is built only when the port changes, so repeated refreshes keep the
    // running preview.
    if (ownCameraPort != _ownPort) {
        _ownPort = ownCameraPort;
        _ownBubble->setContent(ownCameraPort ? new LocalCameraPreview(_model.engine(), *ownCameraPort,
                                                                      CameraOverlayBubble::kSize)
                                             : nullptr);
    }
    _ownBubble->setVisible(ownCameraPort.has_value());
    if (remoteCamera) {
        // The peer bubble's frame view is reused when present and only re-pointed at the current
        // socket.
        auto *view = qobject_cast<FrameStreamView *>(_peerBubble->content());
        if (!view) {
            view = new FrameStreamView(FrameStreamView::Fit::cover, 14);
            _peerBubble->setContent(view);
        }
        view->setSocket(remoteCamera);
    } else {
        _peerBubble->setContent(nullptr);
    }
    _peerBubble->setVisible(remoteCamera != nullptr);
    place();
}

void ScreenPreview::syncLayers()
{
    // Before any frame everything but the frames and corner mask stays hidden; the location button
    // also needs a camera.
    const bool framed = _frames->hasFrame();
    _canvas->setVisible(framed);
    _expand->setVisible(framed);
    _location->setVisible(framed && _anyCamera);
    _toolbar->setVisible(framed);
    place();
}

void ScreenPreview::place()
{
    _frames->setGeometry(rect());
    _canvas->setGeometry(rect());
    _corners->setGeometry(rect());
    // Visible buttons are laid out right to left from the top-right corner: at width 400, expand
    // goes to x 364 and location to x 328.
    int right = width() - kEdge;
    for (QToolButton *button : {_expand, _location}) {
        // isVisibleTo checks this widget's own setting, so a hidden button leaves no gap even
        // while the preview itself is not yet shown.
        if (button->isVisibleTo(this)) {
            right -= kRoundButton;
            button->move(right, kEdge);
            right -= 6;
        }
    }
    // Both bubbles sit in the bottom corners; the model's side flag decides which corner is the
    // own camera's.
    const int bottom = height() - kEdge - CameraOverlayBubble::kSize.height();
    const int left = kEdge;
    const int farRight = width() - kEdge - CameraOverlayBubble::kSize.width();
    const bool ownLeft = _model.ownCameraOnLeft();
    _ownBubble->move(ownLeft ? left : farRight, bottom);
    _peerBubble->move(ownLeft ? farRight : left, bottom);
    const QSize bar = _toolbar->sizeHint();
    // The toolbar is centred 10 pixels above the bottom edge.
    _toolbar->setGeometry((width() - bar.width()) / 2, height() - 10 - bar.height(), bar.width(),
                          bar.height());
    // Raised in order, so the bubbles sit above the buttons and the toolbar sits above everything.
    _corners->raise();
    _expand->raise();
    _location->raise();
    _ownBubble->raise();
    _peerBubble->raise();
    _toolbar->raise();
}

void ScreenPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

} // namespace vesk
