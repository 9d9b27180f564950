# Shared by the benchmark scripts: best-of-N wall time of a command, in microseconds.
# RUNS sets N (default 11). The command's standard output goes to /dev/null.
best_us() {
  local best=""
  for _ in $(seq "${RUNS:-11}"); do
    local t0 t1 us
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    us=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

# ratio_report <label> <bytes> <cp_us> <tool_us> <target>
ratio_report() {
  awk -v l="$1" -v b="$2" -v c="$3" -v s="$4" -v t="$5" 'BEGIN {
    printf "%s: %d bytes\ncp:   %8.1f ms\ntool: %8.1f ms\nratio: %7.2f (target <= %s)\n", l, b, c/1000, s/1000, s/c, t }'
}

# instr_report <bytes> <command...>: the instructions the command executes per input byte, counted
# by valgrind (when it is installed). Unlike wall time against cp, this does not move with the
# machine's load or with how fast its processor is next to its memory copies.
instr_report() {
  local bytes=$1
  shift
  command -v valgrind >/dev/null || { echo "instructions: (valgrind not installed)"; return; }
  local out counts
  out=$(mktemp)
  counts=$(mktemp)
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file="$counts" "$@" >/dev/null 2>"$out" || true
  awk -v b="$bytes" '/I *refs:/ { gsub(",", "", $NF); printf "instructions: %.1f per input byte (%d in all)\n", $NF / b, $NF }' "$out"
  rm -f "$out" "$counts"
}
