# shellcheck shell=bash
# Sourced by the scripts here and by .ci/run: the packages that they need, and how they build.

declare -A packages=(
  [build]="g++ make cmake libsqlite3-dev nettle-dev"
  [test]="libgtest-dev libgmock-dev libcrypt-dev"
  [lint]="clang-format clang-tidy"
  [bench]="hyperfine sqlite3 time"
)

root=$(realpath "$(dirname "${BASH_SOURCE[0]}")/..")

# Stops with a status that the program itself never gives.
die() {
  echo "$*" >&2
  exit 125
}

# need GROUP...: installs whichever packages of these groups are missing.
need() {
  local group package missing=() sudo=()
  for group in "$@"; do
    for package in ${packages[$group]}; do
      dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed ||
        missing+=("$package")
    done
  done
  ((${#missing[@]} > 0)) || return 0

  echo "Installing missing Debian packages: ${missing[*]}" >&2
  ((EUID == 0)) || sudo=(sudo)
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq)
  {
    "${apt[@]}" update || true # One unreachable source need not stop the installation.
    "${apt[@]}" install --no-install-recommends "${missing[@]}"
  } </dev/null >&2 || die "Could not install them. As root, run: apt-get install ${missing[*]}"
}

# build NAME [CMAKE_OPTION...]: brings build/NAME up to date, showing only warnings and errors.
build() {
  local directory=$root/build/$1
  shift
  [[ -d $directory ]] || echo "Building in $directory" >&2
  # The lock keeps simultaneous callers from compiling over each other.
  {
    mkdir -p "$directory" &&
      flock "$directory" cmake -S "$root" -B "$directory" "$@" &&
      flock "$directory" cmake --build "$directory" --parallel "$(nproc)"
  } </dev/null >/dev/null || die "Could not build. To start afresh, delete $directory"
}

# run_tests NAME: runs the tests of build/NAME.
run_tests() {
  ctest --test-dir "$root/build/$1" --parallel "$(nproc)" --output-on-failure --no-tests=error
}
