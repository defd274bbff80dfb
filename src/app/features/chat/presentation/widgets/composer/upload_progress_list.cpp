#include "upload_progress_list.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_overlay.h"
#include "uploads_in_flight.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace vesk {

using namespace vesk::tulvane;

namespace {

QLabel *textLabel(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TulvaneFonts::font(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

UploadProgressList::UploadProgressList(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _uploads(UploadsInFlight::of(chat))
    , _rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("uploadProgress"));
    _rows->setContentsMargins(12, 0, 12, 0);
    _rows->setSpacing(4);
    connect(&_uploads, &UploadsInFlight::changed, this, &UploadProgressList::rebuild);
    connect(&_chat, &ChatCubit::changed, this, [this] {
        if (_chat.state().selectedChannelId != _channelId)
            rebuild();
    });
    rebuild();
}

void UploadProgressList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The "Enviando …" notice of the window stands above the rows rather than over them.
    TulvaneOverlay::of(this).keepSnackbarsClearOf(this);
}

QStringList UploadProgressList::rowsShown() const
{
    QStringList rows;
    for (QProgressBar *bar : findChildren<QProgressBar *>())
        rows << bar->property("fileName").toString() + QLatin1Char('|') + QString::number(bar->value());
    return rows;
}

void UploadProgressList::rebuild()
{
    _channelId = _chat.state().selectedChannelId;
    const QList<UploadsInFlight::Upload> uploads = _uploads.forChannel(_channelId);
    while (QLayoutItem *item = _rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const UploadsInFlight::Upload &upload : uploads) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *name = textLabel(upload.fileName, colors::white, row);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setText(QFontMetrics(name->font()).elidedText(upload.fileName, Qt::ElideMiddle, 220));
        name->setMinimumWidth(80);
        auto *bar = new QProgressBar(row);
        bar->setRange(0, 100);
        bar->setValue(upload.percent());
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setProperty("fileName", upload.fileName);
        bar->setStyleSheet(
            QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; }"
                           "QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
                .arg(colors::border.name(), colors::accent.name()));
        auto *percent
            = textLabel(QString::number(upload.percent()) + QLatin1Char('%'), colors::mutedText, row);
        percent->setMinimumWidth(QFontMetrics(percent->font()).horizontalAdvance(QStringLiteral("100%")));
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(name, 2);
        line->addWidget(bar, 5);
        line->addWidget(percent);
        _rows->addWidget(row);
        // At once, not on the layout's posted show: the next step may come before the loop turns.
        row->show();
    }
    setVisible(!uploads.isEmpty());
}

} // namespace vesk
