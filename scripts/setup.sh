#!/usr/bin/env bash
# Installs, with apt-get, exactly the Debian 12 packages the client, its tests and its tools need and
# that are missing. Quiet and quick when everything is there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-multimedia-dev qt6-httpserver-dev qt6-svg-dev
    qt6-qpa-plugins qt6-image-formats-plugins qt6-translations-l10n
    qcoro-qt6-dev qtkeychain-qt6-dev libqrencode-dev libssl-dev libgl-dev libxkbcommon-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-pulseaudio
    gstreamer1.0-libav pulseaudio pulseaudio-utils
    libavcodec-dev libavformat-dev libswresample-dev libavutil-dev
    # Inter for the interface, emoji in colour, DejaVu Sans for other scripts (Arabic and Hebrew among
    # them), Noto's core set for the scripts DejaVu lacks (Thai, the Indic scripts, Ethiopic, Georgian,
    # Armenian and more) and Noto CJK for Chinese, Japanese and Korean. The build derives the interface
    # font from Inter with fontTools (cmake/plain_inter.py).
    fonts-dejavu-core fonts-noto-color-emoji fonts-inter fonts-noto-core fonts-noto-cjk python3-fonttools
    clang libclang-rt-14-dev clang-format lld
    xvfb xauth dbus-daemon xdotool
    gpgv gpg gpg-agent
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
