# Shared by ./play and ./test: makes sure the Debian packages the build needs are
# installed. As root it installs what is missing; otherwise it prints the exact
# apt-get line and stops.

TR_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev libbullet-dev libsdl2-dev nlohmann-json3-dev libcurl4-openssl-dev
  libstb-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # The desktop front-end: GL headers, Mesa's drivers (software rendering included)
  # and a virtual X server for the renderer's tests and screenshots.
  libgl-dev libgl1-mesa-dri xvfb xauth
)
# What ./test needs besides: key presses into the virtual X server (a recording made in
# the window), the one formatter version the tree is kept in, and the HTTP server the
# network tests run on 127.0.0.1.
TR_TEST_PACKAGES=(
  xdotool clang-format-14 libcpp-httplib-dev libssl-dev
)

tr_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]}"
}

tr_ensure_packages() {
  local missing
  missing=$(tr_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These Debian packages are needed: $missing"
    echo "Install them with:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}

tr_jobs() {
  nproc 2>/dev/null || echo 2
}
