#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, run and test.
# Idempotent and quiet when everything is already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format clang
  qt6-base-dev qt6-svg-dev qt6-wayland fonts-dejavu-core
  libjack-jackd2-dev librtmidi-dev libasound2-dev
  libx11-dev libxtst-dev libxrandr-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb jackd2
  pipewire pipewire-bin pipewire-jack
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to enable real-time priority; answer without a prompt.
echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections 2>/dev/null || true
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
