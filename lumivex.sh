#!/usr/bin/env bash
# One entry point for setting up, building, running and testing Lumivex.
#   ./lumivex.sh run    install what is missing, build, prepare the data folder, start the program
#   ./lumivex.sh test   install what is missing, build, run every test
#   ./lumivex.sh build  build only (no install)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${LUMIVEX_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

# Every Debian package the project builds, runs or tests with.
packages=(
  build-essential cmake pkg-config locales
  libgtest-dev libgmock-dev
  libboost-regex-dev libboost-filesystem-dev
  libmagick++-dev imagemagick libpng-dev zlib1g-dev libwebp-dev
  libtclap-dev libcurl4-openssl-dev libpugixml-dev
  libcpp-httplib-dev libssl-dev openssl
  libdnnl-dev
  libgtk-3-dev libglib2.0-dev fonts-noto-cjk
  libwebkit2gtk-4.1-dev
  xvfb xauth xdotool openbox
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Missing packages and no root or sudo: ${missing[*]}" >&2; exit 1
    fi
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE="${LUMIVEX_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

# A folder from the environment, by the program's own rule: it counts only when
# absolute and not the root itself (trailing slashes dropped).
env_folder() {
  local v="${!1:-}"
  [[ "$v" == /* ]] || return 1
  while [[ "$v" == */ && "$v" != / ]]; do v="${v%/}"; done
  [[ "$v" != / ]] || return 1
  printf '%s\n' "$v"
}

# The data folder exactly where the program looks for it: $XDG_DATA_HOME when
# it counts, else $HOME/.local/share (a relative XDG_DATA_HOME is ignored).
data_dir() {
  local base
  if base="$(env_folder XDG_DATA_HOME)"; then
    :
  elif base="$(env_folder HOME)"; then
    base="$base/.local/share"
  else
    echo "No data folder: neither XDG_DATA_HOME nor HOME is an absolute folder" >&2
    return 1
  fi
  printf '%s/Lumivex\n' "$base"
}

# The per-user data folder: config.ini (written once with defaults), the working
# folders and both model sets. Only one trained set exists, so "photo" gets the
# illustration weights until a photo-trained set is placed there.
prepare_data() {
  local d; d="$(data_dir)"
  mkdir -p "$d/temp" "$d/preview" "$d/cookie" "$d/models_rgb/art" "$d/models_rgb/photo"
  for style in art photo; do
    for m in "$here"/models/*.json; do
      [ -f "$d/models_rgb/$style/$(basename "$m")" ] || cp "$m" "$d/models_rgb/$style/"
    done
  done
  if [ ! -f "$d/config.ini" ]; then
    cp "$here/platform/vendor/config.ini.default" "$d/config.ini"
  fi
}

main() {
  case "${1:-}" in
    run)
      install_packages
      build
      prepare_data
      exec "$build_dir/bin/Lumivex"
      ;;
    test)
      install_packages
      build
      cd "$build_dir"
      ctest --output-on-failure -j "$jobs" --timeout 600
      ;;
    build)
      build
      ;;
    *)
      echo "usage: $0 run|test|build" >&2
      exit 2
      ;;
  esac
}

# Sourced (by the tests), it only defines its functions.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  main "$@"
fi
