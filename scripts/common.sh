# Shared by the scripts in this folder: moves to the project's root and installs what is missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins fonts-liberation libtiff-dev
    libopenjp2-7-dev libjpeg62-turbo-dev libcharls-dev zlib1g-dev)
bench_packages=(libbenchmark-dev)
test_packages=(libgtest-dev libgmock-dev clang-format-14 xvfb xdotool)
fuzz_packages=(clang-16 libclang-rt-16-dev llvm-16)

install_packages() {
    local package missing=() sudo=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || sudo=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# build_preset <preset> [options of cmake --build]
build_preset() {
    [[ -f build/$1/build.ninja ]] || cmake --preset "$1"
    cmake --build --preset "$@"
}
