#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QButtonGroup;

namespace vesk {

class ChatCubit;
namespace tulvane {
class TulvaneModalLayer;
}

// "Adicionar Workspace": a corporate workspace by name and id (an empty id becomes "corp-" and the
// time), or a personal space by name and one of six emoji. A blank name adds nothing.
class AddWorkspaceDialog : public QWidget
{
    Q_OBJECT

public:
    static const QStringList &emojiChoices();

    explicit AddWorkspaceDialog(ChatCubit &chat, QWidget *parent = nullptr);

    // Opens the dialog over the window of `context`.
    static tulvane::TulvaneModalLayer *show(QWidget *context, ChatCubit &chat);

    QLineEdit *corporateName() const { return _corporateName; }
    QLineEdit *corporateId() const { return _corporateId; }
    QLineEdit *personalName() const { return _personalName; }
    QPushButton *connectButton() const { return _connect; }
    QPushButton *createButton() const { return _create; }
    QString chosenEmoji() const;
    void chooseTab(int index);

Q_SIGNALS:
    void done();

private:
    QWidget *corporateForm();
    QWidget *personalForm();
    void connectCorporate();
    void createPersonal();

    QPointer<ChatCubit> _chat;
    QStackedWidget *_forms = nullptr;
    QList<QPushButton *> _tabs;
    QLineEdit *_corporateName = nullptr;
    QLineEdit *_corporateId = nullptr;
    QLineEdit *_personalName = nullptr;
    QPushButton *_connect = nullptr;
    QPushButton *_create = nullptr;
    QButtonGroup *_emoji = nullptr;
};

} // namespace vesk
