#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not installed yet.
# Safe to run again: apt-get runs only when something is missing, and the test locale
# is made only when it is not there yet.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$here/packages.txt"

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The number tests of the exchange formats run again under a decimal-comma locale.
# Compiling it takes about a second; where that fails, those tests are skipped.
if ! grep -qiE '^de_DE\.utf-?8$' <<<"$(locale -a 2>/dev/null || true)"; then
  "${sudo[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 ||
    echo "Could not make the locale de_DE.UTF-8: the decimal-comma tests will be skipped." >&2
fi
