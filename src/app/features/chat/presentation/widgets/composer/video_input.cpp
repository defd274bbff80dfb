/*
 * Implements the composer's camera button and the bottom sheet it opens. A click calls
 * showChoices(), which builds the sheet content (a header, a prompt and two CameraChoice rows) and
 * shows it as a bottom sheet on this widget's overlay. Each choice dismisses the sheet and starts
 * captureAndSend() in photo or video mode. It hands that call guarded pointers to the chat
 * controller and the window, because the capture coroutine can outlive both the sheet and the
 * button.
 */
#include "video_input.h"

#include "attachment_sender.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "sheet_header.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

using namespace vesk::tulvane;

namespace {

const char *const kVideoInputLog = "VideoInput";

// One choice of the camera sheet: an icon, a title and a line under it.
class CameraChoice : public QAbstractButton
{
public:
    // The title doubles as the object name and the accessible name. The icon is rendered once into
    // a 24-pixel pixmap in the accent colour.
    CameraChoice(ComposerIcons::Glyph glyph, const QString &title, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent)
        , _icon(ComposerIcons::pixmap(glyph, colors::accent, 24))
        , _subtitle(subtitle)
    {
        setText(title);
        setObjectName(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        // StrongFocus lets the choice be reached by tab as well as click. paintEvent draws the
        // same highlight for focus as for hover.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(60);
    }

    QSize sizeHint() const override { return {360, 60}; }

protected:
    // Painting is manual: a white rounded highlight at 6% opacity on hover or focus, then the icon
    // centred vertically at x 12, then the title and subtitle in a column starting 52 pixels from
    // the left. For a 60-pixel row, the icon's top is at (60 − 24) / 2 = 18.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus()) {
            QColor hover = colors::white;
            hover.setAlphaF(0.06);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        painter.drawPixmap(QPointF(12, (height() - 24) / 2.0), _icon);
        const QFont title = TulvaneFonts::font(15, QFont::DemiBold);
        const QFont small = TulvaneFonts::font(12);
        const int left = 52;
        painter.setFont(title);
        painter.setPen(colors::white);
        painter.drawText(QRect(left, 10, width() - left - 8, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(small);
        painter.setPen(colors::mutedText);
        // Only the subtitle is elided to the width right of the icon; the title is drawn as is.
        painter.drawText(QRect(left, 32, width() - left - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(small).elidedText(_subtitle, Qt::ElideRight, width() - left - 8));
    }

private:
    QPixmap _icon;
    QString _subtitle;
};

} // namespace

// A click opens the sheet. The controller reference is kept so the choices can pass it to the
// capture.
VideoInput::VideoInput(ChatCubit &chat, QWidget *parent)
    : RoundIconButton(ComposerIcons::Glyph::Camera, colors::mutedText, 36, parent)
    , _chat(chat)
{
    setObjectName(QStringLiteral("cameraButton"));
    setToolTip(QStringLiteral("Câmera"));
    setAccessibleName(QStringLiteral("Câmera"));
    connect(this, &QAbstractButton::clicked, this, &VideoInput::showChoices);
}

// Static, so it can run after the button is gone. It forwards to AttachmentSender with the
// camera's log tag and its two error prefixes.
QCoro::Task<void> VideoInput::captureAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                             ZorpCameraModeEnum mode)
{
    co_await AttachmentSender::captureAndSend(chat, window, mode, kVideoInputLog,
                                              QString::fromUtf8("Erro ao abrir câmera: "),
                                              QString::fromUtf8("⚠️ Falha ao abrir câmera: "));
}

// The content widget is created without a parent and handed to showBottomSheet(). The layer is
// both returned and emitted through choicesOpened().
TulvaneModalLayer *VideoInput::showChoices()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("cameraSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(10);
    auto *header
        = new SheetHeader(ComposerIcons::Glyph::Camera, colors::accent, QStringLiteral("Câmera"), content);
    column->addWidget(header);
    auto *line = new QLabel(QStringLiteral("Tire uma foto ou grave um vídeo:"), content);
    QPalette muted = line->palette();
    muted.setColor(QPalette::WindowText, colors::mutedText);
    line->setPalette(muted);
    column->addWidget(line);
    auto *photo = new CameraChoice(ComposerIcons::Glyph::Camera, QStringLiteral("Foto"),
                                   QStringLiteral("Captura instantânea de imagem"), content);
    auto *divider = new QFrame(content);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background-color: %1;").arg(colors::border.name()));
    auto *video
        = new CameraChoice(ComposerIcons::Glyph::Videocam, QStringLiteral("Vídeo"),
                           QStringLiteral("Abre a câmera para gravar e enviar diretamente no chat"), content);
    column->addWidget(photo);
    column->addWidget(divider);
    column->addWidget(video);

    TulvaneLayerOptions options;
    options.surface = colors::sheetBackground;
    TulvaneModalLayer *layer = TulvaneOverlay::of(this).showBottomSheet(content, options);
    // The layer can be dismissed and destroyed by other means, so close() goes through a QPointer
    // and does nothing once the layer is gone.
    QPointer<TulvaneModalLayer> guard(layer);
    // The chat controller and the window are captured as QPointers, so captureAndSend() can tell
    // if either is destroyed while the capture runs.
    QPointer<ChatCubit> chat(&_chat);
    QPointer<QWidget> window(this->window());
    auto close = [guard] {
        if (guard)
            guard->dismiss();
    };
    // Using layer as the context object ends each of these connections when the layer is
    // destroyed.
    connect(header, &SheetHeader::closeRequested, layer, close);
    connect(photo, &QAbstractButton::clicked, layer, [close, chat, window] {
        // The sheet is dismissed before the capture starts. The returned task is not awaited, so
        // the capture keeps running after the lambda returns.
        close();
        captureAndSend(chat, window, ZorpCameraModeEnum::photo);
    });
    connect(video, &QAbstractButton::clicked, layer, [close, chat, window] {
        close();
        captureAndSend(chat, window, ZorpCameraModeEnum::video);
    });
    Q_EMIT choicesOpened(layer);
    return layer;
}

} // namespace vesk
