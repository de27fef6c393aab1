#!/bin/sh
# The executable's first scene in a fresh data folder: the application entry starts up, and the
# analytics file holds its records and the loader's, in order, then the connection scene's first.
# Usage: first_scene.sh FERROWIND DATA_DIR
set -u
app="$1"
dir="$2"
rm -rf "$dir"
out=$(env -u XDG_DATA_HOME "$app" --data-dir "$dir" --frames 120 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then
  echo "first_scene: exit status $status" >&2
  exit 1
fi
if ! printf '%s\n' "$out" | grep -qxF 'Log: AppEntry init success...'; then
  echo "first_scene: no start-up line" >&2
  exit 1
fi
events=$(sed -n 's/^{"time":"[^"]*","event":"\([^"]*\)".*/\1/p' "$dir/analytics.jsonl" | tr '\n' ' ')
expected="app_entry_begin first_start_1 app_entry_success load_scene_connect connect_scene_begin "
case "$events" in
  "$expected"*) ;;
  *) false ;;
esac
if [ $? -ne 0 ]; then
  echo "first_scene: analytics events '$events', expected '$expected'" >&2
  exit 1
fi
