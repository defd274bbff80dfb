#pragma once

#include <QFrame>

class QLabel;

namespace vesk {

// The green card once the installer is downloaded, with its file when known.
class UpdateInstallerReadyCard : public QFrame
{
    Q_OBJECT

public:
    explicit UpdateInstallerReadyCard(QWidget *parent = nullptr);

    void setInstallerPath(const QString &path);
    QLabel *pathLabel() const { return _path; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshPath();

    QLabel *_path;
    QString _fullPath;
};

} // namespace vesk
