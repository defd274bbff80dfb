#pragma once

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace vesk::host {

// Base of the host's top-level window: sized in logical units (Qt applies the monitor's scale),
// hosting one child as its content, with overridable create and destroy steps.
class HostWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HostWindow(QWidget *parent = nullptr);

    // Places and titles the window, then runs onCreate(); the window stays hidden until show().
    bool create(const QString &title, QPoint origin, QSize size);
    void setContent(QWidget *content);
    void setQuitOnClose(bool quitOnClose) { _quitOnClose = quitOnClose; }
    QWidget *content() const { return _content; }

protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() { }

    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> _content;
    bool _quitOnClose = false;
};

} // namespace vesk::host
