/*
 * Runs the capture dialog as a set of state flags: busy, recording, preview ready, and a held
 * photo or video path. Every action updates the flags and then calls refresh, which re-derives
 * each control's text, visibility and enabled state from them. Device listing starts in the
 * constructor and builds the first live preview when it finishes. Each camera or mode switch
 * disposes the controller before building a new preview. The shutter's work runs in coroutines
 * that check a QPointer after every await. Send writes the shared outcome and dismisses the layer
 * with 1; close dismisses with 0 and leaves the outcome empty.
 */
#include "camera_capture_modal.h"

#include "camera_capture_header.h"
#include "camera_capture_stage.h"
#include "camera_mode_tabs.h"
#include "core/log.h"
#include "core/services/picture_scaling.h"
#include "features/chat/presentation/widgets/composer/composer_icons.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "features/chat/presentation/widgets/settings/layer_outcome.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"
#include "windows_media_camera/camera_preview_view.h"
#include "windows_media_camera/windows_camera_controller.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

const char *const kCameraModalLog = "CameraCaptureModal";
constexpr int kContentWidth = 640;
constexpr int kCaptureMargin = 24;
constexpr int kChooserCharacters = 14;
constexpr int kChooserMaxWidth = 320;
// A stop this soon after the start waits for the rest of it: shorter files come out broken.
constexpr qint64 kMinRecordingMs = 1000;

// Minutes and seconds, each padded to two digits: 75 gives "01:15". Minutes never roll into hours,
// so 3600 gives "60:00".
QString clockText(int seconds)
{
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Only the WindowText role is replaced; the rest of the label's palette is kept.
void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QLabel *namedLabel(const QString &name, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so a camera name or error message is shown literally and never read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColour(label, colour);
    return label;
}

QPushButton *actionButton(const QString &text, ComposerIcons::Glyph glyph, const QColor &iconColour,
                          const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(ComposerIcons::icon(glyph, iconColour), text, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    return button;
}

// Shows the modal bare on the overlay of `context`'s window, with keyboard focus starting on the
// shutter.
TulvaneModalLayer *openLayer(QWidget *context, CameraCaptureModal *modal, RoundIconButton *initialFocus)
{
    TulvaneLayerOptions options;
    options.bareContent = true;
    // The live camera picture sits inside: a shadow would render it through an offscreen pixmap.
    options.shadow = false;
    options.cornerRadius = 24;
    options.initialFocus = initialFocus;
    return TulvaneOverlay::of(context).showDialog(modal, options);
}

} // namespace

Engine *CameraCaptureModal::engineOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    MultiWindowPlugin &windows = MultiWindowPlugin::instance();
    // Goes through every window the multi-window plugin knows and returns the first engine whose
    // view sits in the same top-level window as `widget`. It returns nullptr when none matches.
    for (const qint64 id : windows.windowIds()) {
        Engine *engine = windows.engine(id);
        if (engine && engine->view() && engine->view()->window() == window)
            return engine;
    }
    return nullptr;
}

QCoro::Task<std::optional<CameraCaptureResult>> CameraCaptureModal::show(QWidget *context, Engine &engine,
                                                                         CameraCaptureMode mode,
                                                                         CameraCaptureOptions options)
{
    auto *modal = new CameraCaptureModal(engine, mode, options);
    // The shared outcome is taken before the layer opens. Its value then survives the dialog's
    // deletion and can still be read after the await.
    const std::shared_ptr<std::optional<CameraCaptureResult>> outcome = modal->outcome();
    // The layer ends by finishing, or with the window that holds it.
    co_await LayerOutcome::wait(openLayer(context, modal, modal->_shutter));
    // Stays empty unless send wrote a result before the layer closed.
    co_return *outcome;
}

CameraCaptureModal::CameraCaptureModal(Engine &engine, CameraCaptureMode mode, CameraCaptureOptions options,
                                       QWidget *parent)
    : QWidget(parent)
    , _options(options)
    , _controller(new WindowsCameraController(engine, this))
    , _outcome(std::make_shared<std::optional<CameraCaptureResult>>())
    , _mode(mode)
    , _tick(new QTimer(this))
{
    setObjectName(QStringLiteral("cameraCaptureModal"));
    setAccessibleName(QStringLiteral("Câmera"));
    connect(_tick, &QTimer::timeout, this, &CameraCaptureModal::onTick);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kCaptureMargin, kCaptureMargin, kCaptureMargin, kCaptureMargin);
    column->setSpacing(16);
    column->addWidget(buildHeader());
    _stage = new CameraCaptureStage(this);
    column->addWidget(_stage);
    _error = namedLabel(QStringLiteral("cameraError"), TulvaneFonts::font(13), colors::recordingRed, this);
    _error->setWordWrap(true);
    column->addWidget(_error);
    column->addWidget(buildBottomRow());
    // A fixed width: 640 for the content plus 24 on each side, 688 in all.
    setFixedWidth(kContentWidth + 2 * kCaptureMargin);
    // The first refresh shows the stage as waiting, because no devices are listed yet. The listing
    // coroutine is not awaited; it finishes later through onDevicesListed.
    refresh();
    listDevices();
}

CameraCaptureModal::~CameraCaptureModal()
{
    // The tick stops first, so onTick cannot refresh or stop a recording while the dialog is being
    // torn down.
    _tick->stop();
    // Released here; the live view's own release after it is then a no-op.
    _controller->dispose();
}

QWidget *CameraCaptureModal::buildHeader()
{
    _headerIcon = new QLabel(this);
    _headerIcon->setFixedSize(28, 28);
    _title
        = namedLabel(QStringLiteral("cameraTitle"), TulvaneFonts::font(18, QFont::Bold), colors::white, this);
    _status = namedLabel(QStringLiteral("cameraStatus"), TulvaneFonts::font(13), colors::mutedText, this);
    // The mode the dialog is in, whole: a narrow window wraps it.
    _title->setWordWrap(true);
    _status->setWordWrap(true);
    _tabs = new CameraModeTabs(this);
    connect(_tabs, &CameraModeTabs::modeRequested, this, &CameraCaptureModal::requestMode);
    auto *closeButton = new RoundIconButton(ComposerIcons::Glyph::Close, colors::mutedText, 36, this);
    closeButton->setObjectName(QStringLiteral("cameraClose"));
    closeButton->setToolTip(QStringLiteral("Fechar"));
    closeButton->setAccessibleName(QStringLiteral("Fechar"));
    connect(closeButton, &QAbstractButton::clicked, this, &CameraCaptureModal::closeDialog);
    // The header gets the five parts it arranges; refresh calls its placeTabs whenever the texts
    // or the tabs' visibility change.
    _header = new CameraCaptureHeader({_headerIcon, _title, _status, _tabs, closeButton}, this);
    return _header;
}

QWidget *CameraCaptureModal::buildBottomRow()
{
    auto *bottom = new QWidget(this);
    auto *row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _chooser = new QComboBox(bottom);
    _chooser->setObjectName(QStringLiteral("cameraChooser"));
    _chooser->setAccessibleName(QStringLiteral("Câmera"));
    // Wide enough for a camera's name, and narrower in a narrow window rather than pushing the shutter out.
    _chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _chooser->setMinimumContentsLength(kChooserCharacters);
    _chooser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _chooser->setMaximumWidth(kChooserMaxWidth);
    _chooser->setIconSize(QSize(16, 16));
    connect(_chooser, &QComboBox::activated, this, &CameraCaptureModal::chooseCamera);
    row->addWidget(_chooser, 1);
    row->addStretch(1);
    _shutter = new RoundIconButton(ComposerIcons::Glyph::Camera, colors::white, 56, bottom);
    _shutter->setObjectName(QStringLiteral("cameraShutter"));
    connect(_shutter, &QAbstractButton::clicked, this, &CameraCaptureModal::pressShutter);
    row->addWidget(_shutter);
    _retry = actionButton(QStringLiteral("Tentar Novamente"), ComposerIcons::Glyph::Refresh, colors::accent,
                          QStringLiteral("cameraRetry"), bottom);
    applyRole(_retry, TulvaneRole::OutlinedButton);
    connect(_retry, &QPushButton::clicked, this, &CameraCaptureModal::retry);
    _send = actionButton(QStringLiteral("Enviar no Chat"), ComposerIcons::Glyph::Send, colors::white,
                         QStringLiteral("cameraSend"), bottom);
    connect(_send, &QPushButton::clicked, this, &CameraCaptureModal::send);
    // The review buttons get a box layout of their own so that resizeEvent can flip only its
    // direction.
    _actions = new QBoxLayout(QBoxLayout::LeftToRight);
    _actions->setSpacing(12);
    _actions->addWidget(_retry);
    _actions->addWidget(_send);
    row->addLayout(_actions);
    return bottom;
}

void CameraCaptureModal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window too narrow for the review's two buttons side by side takes them one above the other.
    const int side = _retry->sizeHint().width() + _actions->spacing() + _send->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    _actions->setDirection(width() - margins.left() - margins.right() < side ? QBoxLayout::TopToBottom
                                                                             : QBoxLayout::LeftToRight);
}

QString CameraCaptureModal::titleText() const
{
    return _mode == CameraCaptureMode::photo ? QStringLiteral("Câmera • Foto")
                                             : QStringLiteral("Câmera • Gravar Vídeo");
}

QString CameraCaptureModal::statusText() const
{
    // The checks run in order: a held capture outranks recording, and recording outranks the idle
    // prompt.
    if (holdsCapture())
        return QStringLiteral("Revise antes de enviar");
    if (_recording)
        return QStringLiteral("Gravando (") + clockText(_seconds) + QStringLiteral(")...");
    return QStringLiteral("Enquadre e capture");
}

void CameraCaptureModal::refresh()
{
    const bool photoMode = _mode == CameraCaptureMode::photo;
    _headerIcon->setPixmap(ComposerIcons::pixmap(
        photoMode ? ComposerIcons::Glyph::Camera : ComposerIcons::Glyph::Videocam, colors::accent, 28));
    _title->setText(titleText());
    _status->setText(statusText());
    _status->setFont(TulvaneFonts::font(13, _recording ? QFont::Bold : QFont::Normal));
    setTextColour(_status, _recording ? colors::recordingRed : colors::mutedText);
    _tabs->setMode(_mode);
    // The tabs are hidden while reviewing or recording and disabled while busy. These are the same
    // states in which requestMode refuses a change.
    _tabs->setVisible(!holdsCapture() && !_recording);
    _tabs->setEnabled(!_busy);
    // Placed after the texts are set, because the one-line width placeTabs measures depends on
    // them.
    _header->placeTabs();

    _stage->setWaiting(!_devicesListed);
    _stage->setRecordingBadge(_recording ? std::optional<QString>(clockText(_seconds)) : std::nullopt);
    _stage->setBusy(_busy);
    _error->setText(_errorText.value_or(QString()));
    _error->setVisible(_errorText.has_value());

    // The chooser appears only when there is more than one camera to pick from, and never during
    // review.
    _chooser->setVisible(!holdsCapture() && _cameras.size() > 1);
    _chooser->setEnabled(!_recording && !_busy);
    _shutter->setVisible(!holdsCapture());
    // The shutter has three looks: a camera glyph on an accent disc in photo mode, a stop glyph on
    // a white disc while recording, and a record glyph on a red disc otherwise.
    if (photoMode) {
        _shutter->setGlyph(ComposerIcons::Glyph::Camera, colors::white);
        _shutter->setDisc(colors::accent);
        _shutter->setToolTip(QStringLiteral("Tirar foto"));
    } else if (_recording) {
        _shutter->setGlyph(ComposerIcons::Glyph::Stop, colors::dangerRed);
        _shutter->setDisc(colors::white);
        _shutter->setToolTip(QStringLiteral("Parar gravação"));
    } else {
        _shutter->setGlyph(ComposerIcons::Glyph::Record, colors::white);
        _shutter->setDisc(colors::dangerRed);
        _shutter->setToolTip(QStringLiteral("Gravar vídeo"));
    }
    _shutter->setAccessibleName(_shutter->toolTip());
    _retry->setVisible(holdsCapture());
    _send->setVisible(holdsCapture());
}

void CameraCaptureModal::newPreview()
{
    // Each new preview bumps the generation, and its ready callback carries that number. A late
    // callback from a replaced preview is then dropped in onPreviewReady.
    const int generation = ++_previewGeneration;
    _previewReady = false;
    QPointer<CameraCaptureModal> self(this);
    CameraPreviewView *view = _controller->buildPreview(
        [self, generation] {
            if (self)
                self->onPreviewReady(generation);
        },
        _cameraId);
    view->setObjectName(QStringLiteral("cameraLivePreview"));
    view->setCornerRadius(CameraCaptureStage::kRadius);
    _stage->setLive(view);
}

void CameraCaptureModal::onPreviewReady(int generation)
{
    // A preview replaced meanwhile opened a camera nobody shows any more.
    if (generation != _previewGeneration)
        return;
    _previewReady = true;
    refresh();
}

QCoro::Task<void> CameraCaptureModal::listDevices()
{
    QPointer<CameraCaptureModal> self(this);
    WindowsCameraController *controller = _controller;
    // Cameras are listed first, then microphones. After each await, the QPointer check ends the
    // task before any member is touched if the dialog was deleted meanwhile.
    QList<PlatformCameraDevice> cameras = co_await controller->listDevices(PlatformCameraDeviceType::video);
    if (!self)
        co_return;
    QList<PlatformCameraDevice> microphones
        = co_await controller->listDevices(PlatformCameraDeviceType::audio);
    if (!self)
        co_return;
    onDevicesListed(cameras, microphones);
}

void CameraCaptureModal::onDevicesListed(QList<PlatformCameraDevice> cameras,
                                         QList<PlatformCameraDevice> microphones)
{
    _cameras = std::move(cameras);
    _microphones = std::move(microphones);
    // The first camera and first microphone are the defaults; an empty list leaves that id unset.
    if (!_cameras.isEmpty())
        _cameraId = _cameras.first().id;
    if (!_microphones.isEmpty())
        _microphoneId = _microphones.first().id;
    // The combo's rows follow _cameras by index, which chooseCamera relies on; each row also
    // stores the device id.
    _chooser->clear();
    for (const PlatformCameraDevice &camera : std::as_const(_cameras))
        _chooser->addItem(ComposerIcons::icon(ComposerIcons::Glyph::Videocam, colors::accent), camera.name,
                          camera.id);
    _devicesListed = true;
    // The preview is built only once the ids are known, so it opens the chosen camera.
    newPreview();
    refresh();
}

void CameraCaptureModal::chooseCamera(int index)
{
    // Out-of-range rows are ignored, as are requests while recording or busy. Picking the camera
    // already in use does nothing.
    if (index < 0 || index >= _cameras.size() || _recording || _busy)
        return;
    const QString id = _cameras.at(index).id;
    if (_cameraId == id)
        return;
    switchCamera(id);
}

QCoro::Task<void> CameraCaptureModal::switchCamera(QString id)
{
    QPointer<CameraCaptureModal> self(this);
    // The preview is marked not ready first, so the shutter ignores presses while the old camera
    // is released.
    _previewReady = false;
    // The old camera is released before the new preview opens another one.
    co_await _controller->dispose();
    if (!self)
        co_return;
    _cameraId = id;
    newPreview();
    refresh();
}

void CameraCaptureModal::requestMode(CameraCaptureMode mode)
{
    // A mode change is refused while busy, recording or holding a capture, as well as for the
    // current mode.
    if (mode == _mode || _busy || _recording || holdsCapture())
        return;
    switchMode(mode);
}

QCoro::Task<void> CameraCaptureModal::switchMode(CameraCaptureMode mode)
{
    QPointer<CameraCaptureModal> self(this);
    // Busy for the whole switch, which disables the tabs and the chooser until the new preview
    // exists.
    _busy = true;
    _previewReady = false;
    refresh();
    co_await _controller->dispose();
    if (!self)
        co_return;
    _mode = mode;
    newPreview();
    _busy = false;
    refresh();
}

void CameraCaptureModal::pressShutter()
{
    if (_mode == CameraCaptureMode::photo)
        takePhoto();
    else if (_recording)
        stopRecording();
    else
        startRecording();
}

QCoro::Task<void> CameraCaptureModal::takePhoto()
{
    // Needs a ready preview and no other operation in flight, so a second press during a capture
    // does nothing.
    if (!_previewReady || _busy)
        co_return;
    QPointer<CameraCaptureModal> self(this);
    _busy = true;
    refresh();
    std::optional<QByteArray> bytes = co_await _controller->takePicture();
    if (!self)
        co_return;
    onPhoto(bytes);
}

void CameraCaptureModal::onPhoto(std::optional<QByteArray> bytes)
{
    _busy = false;
    // Missing bytes and undecodable bytes both give a null picture and take the same path.
    const QImage picture = bytes ? picture_scaling::decodeWhole(*bytes) : QImage();
    if (picture.isNull()) {
        // No picture came back: the preview stays usable and nothing is held.
        logLine(kCameraModalLog, QStringLiteral("the camera gave no picture"));
        refresh();
        return;
    }
    // The raw bytes, not the decoded image, are what send hands on; the image is only shown on the
    // stage.
    _photo = bytes;
    _stage->setPhoto(picture);
    refresh();
}

QCoro::Task<void> CameraCaptureModal::startRecording()
{
    if (!_previewReady || _busy)
        co_return;
    QPointer<CameraCaptureModal> self(this);
    // Sound only with a chosen microphone; the controller offers none, so videos are silent.
    const bool withSound = _microphoneId && !_microphoneId->isEmpty();
    _busy = true;
    refresh();
    const bool started = co_await _controller->startRecording(withSound);
    if (!self)
        co_return;
    onRecordingStarted(started);
}

void CameraCaptureModal::onRecordingStarted(bool started)
{
    _busy = false;
    if (started) {
        // The start time feeds stopRecording's minimum length. The visible counter counts ticks,
        // not wall-clock time.
        _recordStartMs = QDateTime::currentMSecsSinceEpoch();
        _recording = true;
        _seconds = 0;
        _errorText.reset();
        // With the default tickMs of 1000, the counter advances once per second.
        _tick->start(_options.tickMs);
    }
    // A failed start only clears busy: the preview stays, the shutter can be pressed again, and no
    // error text is set.
    refresh();
}

void CameraCaptureModal::onTick()
{
    ++_seconds;
    refresh();
    // After 180 ticks the recording stops on its own. stopRecording's guards make any later
    // tick-driven call harmless.
    if (_seconds >= kMaxSeconds)
        stopRecording();
}

QCoro::Task<void> CameraCaptureModal::stopRecording()
{
    if (!_recording || _busy)
        co_return;
    QPointer<CameraCaptureModal> self(this);
    _busy = true;
    // The tick stops at once, so the seconds freeze at the value shown when stop was pressed.
    _tick->stop();
    refresh();
    qint64 waitMs = 0;
    if (_recordStartMs)
        waitMs = kMinRecordingMs - (QDateTime::currentMSecsSinceEpoch() - *_recordStartMs);
    if (waitMs > 0) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(int(waitMs));
        // A single-shot timer on the stack is awaited through QCoro. The check after it covers the
        // dialog closing during the wait.
        co_await wait;
        if (!self)
            co_return;
    }
    std::optional<QString> path = co_await _controller->stopRecording();
    if (!self)
        co_return;
    onRecordingStopped(path);
}

void CameraCaptureModal::onRecordingStopped(std::optional<QString> path)
{
    _recording = false;
    _busy = false;
    // The controller falls back to the path it asked for: only a real, non-empty file is a video.
    const QFileInfo file(path.value_or(QString()));
    // Any one of these fails the recording: no path, a path that is not a regular file, or a
    // zero-byte file.
    if (!path || !file.isFile() || file.size() == 0) {
        fail(QStringLiteral("Erro ao parar gravação: "), QStringLiteral("Falha ao salvar vídeo: "),
             QStringLiteral("o arquivo do vídeo está vazio ou não existe"));
        refresh();
        return;
    }
    _videoPath = path;
    // The stage shows the held video with its length in counted seconds.
    _stage->setHeldVideo(_seconds);
    refresh();
}

void CameraCaptureModal::fail(const QString &logPrefix, const QString &shownPrefix, const QString &error)
{
    // The log and the dialog get the same error with different prefixes. The shown text stays
    // until a recording starts or the user retries.
    logLine(kCameraModalLog, logPrefix + error);
    _errorText = shownPrefix + error;
}

void CameraCaptureModal::retry()
{
    // Drops any held capture, counter and error and opens a fresh preview. The generation check
    // ignores the old preview's late ready callback.
    _photo.reset();
    _videoPath.reset();
    _recording = false;
    _seconds = 0;
    _errorText.reset();
    _stage->setPhoto(QImage());
    _stage->setHeldVideo(std::nullopt);
    newPreview();
    refresh();
}

void CameraCaptureModal::send()
{
    // A photo takes precedence over a video. With neither, send does nothing and the dialog stays
    // open.
    if (_photo)
        *_outcome = CameraCaptureResult {std::nullopt, _photo, false};
    else if (_videoPath)
        *_outcome = CameraCaptureResult {_videoPath, std::nullopt, true};
    else
        return;
    // The outcome is written before the layer closes, so show reads it after its await; 1 marks a
    // send.
    if (TulvaneModalLayer *layer = TulvaneModalLayer::enclosing(this))
        layer->dismiss(1);
}

void CameraCaptureModal::closeDialog()
{
    // Dismissing with 0 leaves the outcome as it is, so show answers nothing.
    if (TulvaneModalLayer *layer = TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
}

void CameraCaptureModal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    // A half-pixel inset keeps the antialiased one-pixel border inside the widget. The radius of
    // 24 matches the layer's corner radius set in openLayer.
    surface.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    painter.fillPath(surface, colors::page);
    painter.setPen(QPen(colors::accent, 1));
    painter.drawPath(surface);
}

} // namespace vesk
