#pragma once

namespace vesk {
class PluginRegistrar;
}

namespace vesk::plugins {

// The host's side of "corvanek_zorp/window_control" ("show" restores, raises and activates the window,
// "quit" closes it) and "corvanek_zorp/audio_output" (the default output's name, null without one),
// on one window's engine for as long as the engine lives.
class WindowControlPlugin
{
public:
    static void registerWith(const PluginRegistrar &registrar);
};

} // namespace vesk::plugins
