#pragma once

#include "core/update/update_environment.h"
#include "core/update/update_info.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vesk {

class HttpClient;
class UpdateActionButtons;
class UpdateDialogHeader;
class UpdateDownloadProgress;
class UpdateInstallFlow;
class UpdateInstallerReadyCard;

namespace tulvane {
class TulvaneModalLayer;
}

// Offers a newer version: header, release notes, the download's progress, the ready card and the
// buttons. At most 480 px wide and 85 % of the window's height (the content scrolls); below a 500 px
// window the compact form stacks the buttons. Closing it cancels a download under way.
class UpdateDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCompactBelowWidth = 500;
    static constexpr int kMaxWidth = 480;

    UpdateDialog(HttpClient &http, UpdateInfo info, UpdateEnvironment environment, QWidget *parent = nullptr);

    // Opens the dialog over `context`'s window; barrier and Esc close it only for an optional update.
    static tulvane::TulvaneModalLayer *open(QWidget *context, HttpClient &http, const UpdateInfo &info,
                                            const UpdateEnvironment &environment);

    UpdateInstallFlow &flow() const { return *_flow; }
    UpdateActionButtons *buttons() const { return _buttons; }
    UpdateDownloadProgress *progressSection() const { return _progress; }
    UpdateInstallerReadyCard *readyCard() const { return _ready; }
    bool isCompact() const { return _compact; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void followWindowWidth();
    // Sizes the dialog to its content again.
    void fitContent();
    void dismiss();

    UpdateInstallFlow *_flow;
    QScrollArea *_scroll;
    QVBoxLayout *_column;
    UpdateDialogHeader *_header;
    UpdateDownloadProgress *_progress;
    UpdateInstallerReadyCard *_ready;
    UpdateActionButtons *_buttons;
    QPointer<QWidget> _window;
    bool _compact = false;
};

} // namespace vesk
