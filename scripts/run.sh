#!/usr/bin/env bash
# Builds the client and the stand-ins, starts the stand-ins on loopback (the account server on a
# free port, the battle server on 5140 of the first free 127.0.0.N), points the client at them
# through a remote-settings file and plays the road script (content/road.txt, or ROAD_SCRIPT).
# The exit status is the client's: 0 when every step passed. The stand-ins stop on every exit.
# RUN_DATA=DIR keeps the client's data folder (and so its access token) between runs; ARGS are
# added to the client's command line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target ferrowind ferrowind-standin

work="$(mktemp -d)"
standin_pid=""
cleanup() {
  if [ -n "$standin_pid" ] && kill -0 "$standin_pid" 2>/dev/null; then
    kill -TERM "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A free TCP/UDP port of 127.0.0.1 for the account stand-in, and the first loopback address whose
# port 5140 is free for the battle stand-in.
read -r account_port battle_address < <(python3 - <<'PY'
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
port = s.getsockname()[1]
s.close()
for n in range(2, 255):
    address = "127.0.0.%d" % n
    t = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        t.bind((address, 5140))
    except OSError:
        continue
    finally:
        t.close()
    print(port, address)
    break
PY
)

# A short match whose clock starts when the client enters the world, so that the road plays it
# to its end (the road test uses the same length).
build/release/tools/standin/ferrowind-standin --account-port "$account_port" \
  --battle-address "$battle_address" --match-seconds 12 --clock-at-entry \
  >"$work/standin.log" 2>&1 &
standin_pid=$!

version=1.0
cat >"$work/remote.json" <<JSON
{"Protocol_OV1003": true, "Server_v$version": "127.0.0.1", "ServerPort_v$version": $account_port}
JSON

data="${RUN_DATA:-$work/data}"
mkdir -p "$data"
echo "road: account stand-in on 127.0.0.1:$account_port, battle stand-in on $battle_address:5140"
status=0
build/release/app/ferrowind --remote-settings "$work/remote.json" --data-dir "$data" \
  --input-script "${ROAD_SCRIPT:-content/road.txt}" --seconds 180 "$@" || status=$?
if [ "$status" -eq 0 ]; then
  echo "road: every step passed"
else
  echo "road: failed (status $status)" >&2
  tail -n 20 "$work/standin.log" >&2 || true
fi
exit "$status"
