#!/usr/bin/env bash
# Installs what Brisquel needs to build, run and test on Debian 12.
# Idempotent: apt-get update runs only when something is missing.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
  libgl-dev
  zlib1g-dev libminizip-dev libdeflate-dev
  libmpv-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libicu-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  unzip libpng-dev libplist-dev
)
if [[ "${BRISQUEL_FUZZ:-0}" == 1 ]]; then PKGS+=(clang libclang-rt-14-dev); fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
