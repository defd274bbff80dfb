#pragma once

#include "timeline_hooks.h"

#include <QDateTime>
#include <QUrl>
#include <functional>

namespace vesk {

class AudioClipPlayer;
class AudioTranscriptionService;
class AuthenticatedMedia;
class VoicePlaybackController;

// What the message lists of one conversation share: the media downloads with the user's token, the
// chat server's address, cached transcripts, one voice-clip player, other screens' pieces, the clock
// and the way an address is handed to the system.
struct TimelineServices
{
    AuthenticatedMedia *media = nullptr;
    QUrl chatServer;
    AudioTranscriptionService *transcription = nullptr;
    // Shared by the lists of a conversation; none: each list makes its own over `player`.
    VoicePlaybackController *voice = nullptr;
    // The audio player under a list's own controller; none: the default audio output.
    AudioClipPlayer *player = nullptr;
    TimelineHooks hooks;
    // Now, for day labels and the one-hour edit window; none: the system clock.
    std::function<QDateTime()> clock;
    // Hands a file or web address to the system; none: the desktop's default handler.
    std::function<bool(const QUrl &url)> openUrl;
};

} // namespace vesk
