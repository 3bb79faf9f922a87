#!/bin/sh
# A PostgreSQL cluster of a test's own, in a folder of its own: it listens on a free port of
# 127.0.0.1 and on a Unix socket in that folder, and is removed with the folder when stopped.
#   pg_cluster.sh start DIR [PID]  make and start it in DIR (made if missing) and print its URL,
#                                  postgresql://dusklin@127.0.0.1:PORT/dusklin; with PID, also
#                                  stop and remove it once that process has ended, however it ended
#   pg_cluster.sh stop DIR         stop it and remove DIR
#   pg_cluster.sh run COMMAND...   run COMMAND with a cluster's URL in DUSKLIN_POSTGRES_URL
# PostgreSQL refuses to run as root, so as root the cluster belongs to nobody.
set -eu
bin=${DUSKLIN_PG_BIN:-/usr/lib/postgresql/15/bin}
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

if [ "$(id -u)" -eq 0 ]; then
  owner=nobody
  as() { setpriv --reuid="$owner" --regid="$(id -g "$owner")" --clear-groups -- "$@"; }
else
  owner=$(id -un)
  as() { "$@"; }
fi

stop() {
  if [ -f "$1/data/postmaster.pid" ]; then
    as "$bin/pg_ctl" -D "$1/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$1"
}

start() {
  mkdir -p "$1"
  dir=$(cd "$1" && pwd)
  chown "$owner" "$dir"
  chmod 700 "$dir"
  if ! as "$bin/initdb" -D "$dir/data" -U dusklin --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1; then
    echo "pg_cluster.sh: initdb failed in $dir:" >&2
    cat "$dir/initdb.log" >&2
    exit 1
  fi
  # A port another program holds makes the server fail to bind; then another is tried.
  tries=0
  while :; do
    port=$((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
    # fsync off: nothing here must survive a crash of the machine.
    if as "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
         -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" \
         start >/dev/null 2>&1; then
      break
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 8 ]; then
      echo "pg_cluster.sh: the server did not start in $dir:" >&2
      tail -n 20 "$dir/server.log" >&2
      exit 1
    fi
  done
  "$bin/createdb" -h "$dir" -p "$port" -U dusklin dusklin
  if [ -n "${2:-}" ]; then
    # Its own session, so that whatever kills the watched process's group spares it.
    setsid sh -c 'while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do sleep 1; done; "$3" stop "$2"' \
      watch "$2" "$dir" "$self" </dev/null >/dev/null 2>&1 &
  fi
  echo "postgresql://dusklin@127.0.0.1:$port/dusklin"
}

case "${1:-}" in
  start) [ $# -ge 2 ] || { echo "usage: pg_cluster.sh start DIR [PID]" >&2; exit 2; }
         start "$2" "${3:-}" ;;
  stop)  [ $# -eq 2 ] || { echo "usage: pg_cluster.sh stop DIR" >&2; exit 2; }
         stop "$2" ;;
  run)   shift
         [ $# -ge 1 ] || { echo "usage: pg_cluster.sh run COMMAND..." >&2; exit 2; }
         dir=$(mktemp -d "${TMPDIR:-/tmp}/dusklin_pg.XXXXXX")
         trap 'stop "$dir"' EXIT
         trap 'exit 1' INT TERM HUP
         url=$(start "$dir" $$)
         set +e
         DUSKLIN_POSTGRES_URL=$url "$@"
         status=$?
         exit $status ;;
  *)     echo "usage: pg_cluster.sh start DIR [PID] | stop DIR | run COMMAND..." >&2; exit 2 ;;
esac
