#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libjpeg-dev libfreetype-dev zlib1g-dev
  libcurl4-openssl-dev libpugixml-dev rapidjson-dev libcpp-httplib-dev
  libsdl2-dev libsdl2-mixer-dev libqrencode-dev libzbar-dev zbar-tools
  fonts-wqy-microhei xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# Another install (apt, dpkg, an unattended upgrade) holding the package lock
# is waited for: the command is tried again every HALL_APT_LOCK_POLL seconds,
# at most HALL_APT_LOCK_TRIES times (ten minutes by default). Any other
# failure ends the script at once.
lock_poll=${HALL_APT_LOCK_POLL:-5}
lock_tries=${HALL_APT_LOCK_TRIES:-120}
lock_held="Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock"

apt_waiting() {
  local errors status try=1
  errors=$(mktemp)
  while true; do
    if "$@" 2>"$errors"; then
      rm -f "$errors"
      return 0
    else
      status=$?
    fi
    if [ "$try" -ge "$lock_tries" ] || ! grep -qE "$lock_held" "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    [ "$try" -eq 1 ] && echo "install-deps: another package install is running, waiting for it" >&2
    try=$((try + 1))
    sleep "$lock_poll"
  done
}

echo "install-deps: installing ${missing[*]}"
apt_waiting $sudo apt-get update -qq
apt_waiting $sudo env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
