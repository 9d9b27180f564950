#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the tools need, and any further
# packages named as arguments, then the sample pages' JavaScript libraries from npm, as
# package-lock.json pins them (into node_modules/). Safe to run again: it only calls apt-get and npm
# when something is missing or the lock file changed.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev libjavascriptcoregtk-6.0-dev
  libwebkitgtk-6.0-dev libjson-glib-dev libxtst-dev libpng-dev xvfb xauth clang-format
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-tools)
packages+=("$@")
# The machine's own Node.js and npm when it has them, else Debian's.
command -v npm >/dev/null || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The libraries, exactly as locked; the lock file's copy beside them says which lock they are from.
cd "$(dirname "$0")/.."
if ! cmp -s package-lock.json node_modules/.installed-lock.json; then
  echo "setup: installing the pages' libraries (npm ci)" >&2
  # The system's certificate authorities as well as Node.js's own (a proxy's, on a build farm).
  if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f /etc/ssl/certs/ca-certificates.crt ]; then
    export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
  fi
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null
  cp package-lock.json node_modules/.installed-lock.json
fi
