# Shared by the scripts: where things are and how to build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${PAIVO_BUILD_DIR:-$ROOT/build}"
JOBS="${PAIVO_JOBS:-2}"

# Installs missing packages (only when something is missing).
ensure_setup() {
  "$ROOT/scripts/setup" >/dev/null || "$ROOT/scripts/setup"
}

configure_and_build() { # build-dir [cmake args...] -- [targets...]
  local dir="$1"; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  targets=("$@")
  # On CI (CI=true) every build treats warnings as errors; elsewhere they stay
  # warnings (a cached build made on CI is switched back).
  if [ "${CI:-}" = true ]; then args+=(-DPAIVO_WERROR=ON); else args+=(-DPAIVO_WERROR=OFF); fi
  cmake -S "$ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}"
  else
    cmake --build "$dir" -j "$JOBS"
  fi
}
