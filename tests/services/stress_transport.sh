#!/bin/sh
# Runs each given test binary ROUNDS times (default 200), PARALLEL copies at
# once (default 4), and prints how many rounds failed and which rows failed.
# Started by the stress_transport target; not part of the default test run.
set -u
ROUNDS=${ROUNDS:-200}
PARALLEL=${PARALLEL:-4}
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='fishchart.*.debug=false'
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT
status=0
for test in "$@"; do
  name=$(basename "$test")
  start=$(date +%s)
  seq "$ROUNDS" | xargs -P "$PARALLEL" -I{} sh -c '"$0" > "$1/$2.{}.log" 2>&1 || echo "$2.{}" >> "$1/failed"' \
    "$test" "$LOGS" "$name"
  failed=$(grep -c "^$name\." "$LOGS/failed" 2>/dev/null || true)
  rows=$(cat "$LOGS/$name".*.log | grep -c '^PASS ')
  bad=$(cat "$LOGS/$name".*.log | grep -c '^FAIL!')
  echo "$name: $ROUNDS rounds ($PARALLEL at once) in $(( $(date +%s) - start )) s, load $(cut -d' ' -f1-3 /proc/loadavg):" \
       "${failed:-0} rounds failed, $rows passing and $bad failing results"
  cat "$LOGS/$name".*.log | grep -A3 '^FAIL!' | sort | uniq -c | sort -rn | head -20
  [ "${failed:-0}" -eq 0 ] || status=1
done
exit $status
