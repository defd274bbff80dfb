#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace vesk {

class AudioOutputChannel;

// "Saída": the output device the system uses, asked from the host when the tab is made and whenever
// refresh() is called (the outputs changed); "Dispositivo padrão do sistema" when none is named.
class AudioOutputTab : public QWidget
{
    Q_OBJECT

public:
    explicit AudioOutputTab(AudioOutputChannel *channel, QWidget *parent = nullptr);

    void refresh();
    bool isLoading() const { return _loading; }
    QString shownName() const;

private:
    void apply(const std::optional<QString> &name);

    AudioOutputChannel *_channel;
    QLabel *_name;
    bool _loading = true;
};

} // namespace vesk
