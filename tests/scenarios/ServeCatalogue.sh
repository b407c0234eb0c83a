#!/bin/sh
# The scenario fixture's catalogue server: `start SERVER STATE_DIR MOUNTS...` runs it in
# the background (it stops by itself after ten minutes) and waits for its port file;
# `stop STATE_DIR` ends it.
set -eu
case "$1" in
  start)
    server=$2 state=$3
    shift 3
    rm -rf "$state"
    mkdir -p "$state"
    "$server" "$state/port" 600 "$@" </dev/null >"$state/server.log" 2>&1 &
    echo $! >"$state/pid"
    i=0
    while [ ! -s "$state/port" ]; do
      i=$((i + 1))
      if [ "$i" -gt 500 ] || ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
        echo "the catalogue server did not start:" >&2
        cat "$state/server.log" >&2
        exit 1
      fi
      sleep 0.02
    done
    echo "catalogue server on 127.0.0.1:$(cat "$state/port")"
    ;;
  stop)
    state=$2
    if [ -s "$state/pid" ]; then
      kill "$(cat "$state/pid")" 2>/dev/null || true
    fi
    ;;
esac
