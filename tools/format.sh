#!/usr/bin/env bash
# Formats every C++ file of the tree in place with the pinned formatter.
set -euo pipefail
cd "$(dirname "$0")/.."
find app platform shell missions gameplay world garage services tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format-14 -i --style=file
