#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace vesk {

class CallAvatarCircle;
class MediaImageCache;
class RoundActionButton;

// What the call and huddle-invite cards share: a dimmed layer over the whole parent (following its
// size) with a centred column of the avatar circle, a bold name, a grey line and round action buttons.
// While shown it takes every click and key: focus moves onto its buttons (Tab cycles among them, Space
// presses) and goes back where it was when the card goes; Enter and Esc do nothing.
class CallCardLayer : public QWidget
{
    Q_OBJECT

public:
    explicit CallCardLayer(QWidget *parent = nullptr);

    CallAvatarCircle *avatarCircle() const { return _avatar; }
    // The cards show people's photos from `cache`.
    void setPhotoCache(MediaImageCache *cache);
    QLabel *nameLabel() const { return _name; }
    QLabel *lineLabel() const { return _line; }
    QList<RoundActionButton *> buttons() const { return _buttons; }
    // The button whose label (tooltip) is `label`, or none.
    RoundActionButton *button(const QString &label) const;

    // `text` unless absent or blank, else `fallback`.
    static QString textOr(const std::optional<QString> &text, const QString &fallback);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Shown only while it holds a card, whoever asks (an overlay stack shows every layer it places).
    void setVisible(bool visible) override;

protected:
    struct Content
    {
        QString avatar;
        QString name;
        QString line;
        // The person's photo, drawn over the emoji once it is there.
        QString photoUrl;
    };
    // Shows the card with `buttons` (the card takes them, dropping the previous ones).
    void showCard(const Content &content, const QList<RoundActionButton *> &buttons);
    void hideCard();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void dropButtons();
    void followParent();
    void placeColumn();

    QWidget *_column;
    CallAvatarCircle *_avatar;
    QLabel *_name;
    QLabel *_line;
    QWidget *_buttonRow;
    QHBoxLayout *_buttonLayout;
    QList<RoundActionButton *> _buttons;
    QPointer<QWidget> _returnFocus;
    QPointer<QWidget> _followed;
    bool _holdsCard = false;
};

} // namespace vesk
