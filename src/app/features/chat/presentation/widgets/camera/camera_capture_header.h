#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace vesk {

class CameraModeTabs;

// Lays out the capture dialog's header: the mode's icon, the title with the status under it, the mode
// tabs and the close button in one row. A header too narrow for the whole title beside the tabs takes
// the tabs on a line of their own under it; the tabs keep their size.
class CameraCaptureHeader : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QLabel *icon;
        QLabel *title;
        QLabel *status;
        CameraModeTabs *tabs;
        QWidget *close;
    };

    explicit CameraCaptureHeader(const Parts &parts, QWidget *parent = nullptr);

    // Puts the tabs beside the title or under it, for the header's width and the texts it shows now.
    void placeTabs();
    bool tabsOnOwnLine() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Parts _parts;
    QBoxLayout *_row;
    QBoxLayout *_lines;
};

} // namespace vesk
