#!/bin/sh
# Runs a command on two of the cores this process may use (one when it has
# only one). Without taskset it exits 77, which the test run counts as skipped.
command -v taskset >/dev/null 2>&1 || { echo "taskset is missing (util-linux): not run"; exit 77; }
cpus=$(taskset -pc $$ | sed 's/.*: *//' | tr ',' '\n' |
  awk -F- '{ last = ($2 == "") ? $1 : $2; for (c = $1; c <= last; c++) print c }' | head -n 2 | paste -sd, -)
exec taskset -c "$cpus" "$@"
