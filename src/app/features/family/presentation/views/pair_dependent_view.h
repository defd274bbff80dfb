#pragma once

#include "core/outcome.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class AppScope;
class QrCodeView;
namespace tulvane {
class TulvaneBusyButton;
}

// The manager's pairing page: asks the account server for a pairing code for a new dependent and shows
// it as a QR code, lists the manager's dependents with their supervision level (1 to 5) and releases
// child accounts. The code is a credential: it lives only in the QR view, is never logged, and is
// dropped on "Gerar outro código" and when the page closes. Answers that come after the page closed
// are dropped.
class PairDependentView : public QWidget
{
    Q_OBJECT

public:
    explicit PairDependentView(AppScope &scope, QWidget *parent = nullptr);
    ~PairDependentView() override;

    // "CHILD" or "ELDERLY".
    QString kind() const { return _kind; }
    bool isQrStep() const;

    QToolButton *backButton() const { return _back; }
    QPushButton *childButton() const { return _child; }
    QPushButton *elderlyButton() const { return _elderly; }
    QLineEdit *nameField() const { return _name; }
    QLabel *childNote() const { return _childNote; }
    tulvane::TulvaneBusyButton *generateButton() const { return _generate; }
    QLabel *formError() const { return _formError; }
    QrCodeView *qrCode() const { return _qr; }
    QLabel *qrHint() const { return _qrHint; }
    // The code as text under the QR, selectable, for a dependent that types it.
    QLabel *codeText() const { return _codeText; }
    QPushButton *anotherCodeButton() const { return _another; }
    QWidget *dependentsSection() const { return _dependentsSection; }
    // The controls of one dependent's row; none when it is not listed.
    QComboBox *levelBox(const QString &dependentUserId) const;
    QPushButton *releaseButton(const QString &dependentUserId) const;
    QLabel *statusLine(const QString &dependentUserId) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildForm();
    QWidget *buildQrStep();
    void setKind(const QString &kind);
    void setFormError(const QString &text);
    void showDependents();
    QWidget *dependentRow(const QJsonObject &dependent);
    void dropCode();

    QCoro::Task<> loadDependents();
    QCoro::Task<> generate();
    QCoro::Task<> changeLevel(QString dependentUserId, int level);
    QCoro::Task<> release(QString dependentUserId);
    void applyDependents(Outcome<QList<QJsonObject>> outcome);
    void applyCode(Outcome<QString> outcome);
    void applyLevel(QString dependentUserId, int level, Outcome<QJsonObject> outcome);
    void applyRelease(QString dependentUserId, Outcome<Done> outcome);

    AppScope &_scope;
    QString _kind = QStringLiteral("CHILD");
    std::optional<QList<QJsonObject>> _dependents;
    QHash<QString, QString> _statusLines;
    QSet<QString> _busyRows;
    QToolButton *_back = nullptr;
    QPushButton *_child = nullptr;
    QPushButton *_elderly = nullptr;
    QLineEdit *_name = nullptr;
    QLabel *_childNote = nullptr;
    tulvane::TulvaneBusyButton *_generate = nullptr;
    QLabel *_formError = nullptr;
    QrCodeView *_qr = nullptr;
    QLabel *_qrHint = nullptr;
    QLabel *_codeText = nullptr;
    QPushButton *_another = nullptr;
    QWidget *_dependentsSection;
    QVBoxLayout *_dependentsLayout;
    QStackedWidget *_steps;
    QWidget *_form = nullptr;
    QWidget *_qrStep = nullptr;
};

} // namespace vesk
