#!/usr/bin/env bash
# Installs, only when missing, the Debian packages the project needs.
# Quick when everything is present; run as root on a fresh machine.
set -euo pipefail

packages=(cmake make g++ zlib1g-dev minisat libcadical-dev clasp sat4j libgtest-dev libbenchmark-dev
          clang libclang-rt-dev clang-format default-jre-headless nlohmann-json3-dev
          parallel python3 python3-matplotlib python3-dev pybind11-dev python3-pytest
          python3-venv python3-pip python3-setuptools python3-wheel pkg-config)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
