#!/usr/bin/env bash
# The frame budget beside the fixed sleep, in one run: skarn-demo flies a time
# trial and a race against 7 rivals with the shipped config, once with option 19
# at 60 and once at 0, and, given a second game folder (an older build's
# build/game), that one too. One line per run: the demo's summary, and the main
# thread's CPU time per frame.
#   bench/pacing_side_by_side.sh [OTHER_GAME_DIR]
# Environment: WIDTH, HEIGHT (800x600), LAPS (1), LP_NUM_THREADS (4), RUNS
# ("trial rivals").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
other=${1:-}
width=${WIDTH:-800} height=${HEIGHT:-600} laps=${LAPS:-1}
export LP_NUM_THREADS=${LP_NUM_THREADS:-4} SDL_AUDIODRIVER=dummy
work=$(mktemp -d /tmp/skarn-pacing-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A folder beside a build's game: its data and programs, the shipped config at
# the size asked for and with option 19 (line 48 of 52) set.
folder() {
  local from=$1 name=$2 rate=$3
  mkdir -p "$work/$name"
  ln -s "$from/data" "$work/$name/data"
  ln -s "$from/skarn-demo" "$work/$name/skarn-demo"
  awk -v w="$width" -v h="$height" -v r="$rate" 'NR==1{print w"\r";next} NR==2{print h"\r";next} NR==48&&r!=""{print r"\r";next} {print}' \
    "$from/configVars.dat" >"$work/$name/configVars.dat"
}

# The demo with its main thread's CPU sampled until it ends.
fly() {
  local name=$1 shift_args=("${@:2}")
  (cd "$work/$name" && ./skarn-demo "${shift_args[@]}" >"$work/$name.out" 2>/dev/null) &
  local shell=$! pid="" cpu=0
  while kill -0 "$shell" 2>/dev/null; do
    [ -n "$pid" ] || pid=$(pgrep -P "$shell" -x skarn-demo || true)
    if [ -n "$pid" ] && [ -r "/proc/$pid/task/$pid/stat" ]; then
      cpu=$(awk '{print $14 + $15}' "/proc/$pid/task/$pid/stat" 2>/dev/null || echo "$cpu")
    fi
    sleep 0.2
  done
  wait "$shell" || true
  local summary frames
  summary=$(grep '^skarn-demo laps=' "$work/$name.out" || echo "skarn-demo (no summary)")
  frames=$(sed -n 's/.* frames=\([0-9]*\).*/\1/p' <<<"$summary")
  local hz
  hz=$(getconf CLK_TCK)
  awk -v n="$name" -v s="$summary" -v c="$cpu" -v f="${frames:-0}" -v hz="$hz" \
    'BEGIN{printf "%-22s %s main_cpu_ms_per_frame=%s\n", n, s, (f>0 ? sprintf("%.2f", c*1000/hz/f) : "-")}'
}

folder "$root/build/game" paced ""
folder "$root/build/game" as-built 0
[ -z "$other" ] || folder "$other" other 0
echo "${width}x${height}, LP_NUM_THREADS=$LP_NUM_THREADS, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for run in ${RUNS:-trial rivals}; do
  args=(--laps "$laps")
  [ "$run" = rivals ] && args+=(--rivals 7 --seed 3)
  for name in paced as-built ${other:+other}; do fly "$name" "${args[@]}" | sed "s/^/$run /"; done
done
