#!/bin/bash
# make fuzz's steps, one fuzz target at a time so that make -j runs them side by side:
#   campaign.sh flags NAME              the target's flags from flags.txt
#   campaign.sh run FUZZDIR NAME SECONDS
#       runs the target for SECONDS, growing FUZZDIR/corpus/NAME from the seeds in the repo; its
#       output, each line with the seconds since the start, goes to FUZZDIR/fuzz-logs/NAME.log,
#       and a finding to FUZZDIR/NAME-crash-* (or -timeout-, -leak-, -oom-)
#   campaign.sh summary FUZZDIR NAME... a line per target from those logs; fails when a run
#       found something or did not finish
set -u
here=$(cd "$(dirname "$0")" && pwd)

flags() {
    sed -n -e 's/^\(-.*\)/\1/p' -e "s/^$1 \+\(-.*\)/\1/p" "$here/flags.txt"
}

run() {
    local dir=$1 name=$2 seconds=$3
    local logs=$dir/fuzz-logs
    mkdir -p "$logs" "$dir/corpus/$name"
    rm -f "$logs/$name.log" "$logs/$name.status"
    echo "fuzz: $name for $seconds s, output in $logs/$name.log"
    local start=$SECONDS
    # shellcheck disable=SC2046 # one flag a word
    "$dir/tests/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 $(flags "$name") \
        -artifact_prefix="$dir/$name-" "$dir/corpus/$name" "$here/corpus/$name" 2>&1 |
        while IFS= read -r line; do printf '%5d %s\n' $((SECONDS - start)) "$line"; done >"$logs/$name.log"
    echo "${PIPESTATUS[0]}" >"$logs/$name.status"
}

# The first figure after "key: " in the log's last line that has one.
stat() { sed -n "s/.*$2: *\([0-9.]*\).*/\1/p" "$1" | tail -n 1; }

summary() {
    local dir=$1
    shift
    local failed=0
    printf '%-16s %10s %7s %16s %11s %-10s %s\n' target executions exec/s corpus longest/cut "" found
    for name in "$@"; do
        local log=$dir/fuzz-logs/$name.log status=$dir/fuzz-logs/$name.status
        if [ ! -f "$status" ]; then
            printf '%-16s did not run\n' "$name"
            failed=1
            continue
        fi
        local cut runs rate files bytes longest found full
        cut=$(flags "$name" | sed -n 's/^-max_len=//p')
        runs=$(stat "$log" stat::number_of_executed_units)
        rate=$(stat "$log" stat::average_exec_per_sec)
        files=$(find "$dir/corpus/$name" -type f | wc -l)
        bytes=$(find "$dir/corpus/$name" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
        longest=$(find "$dir/corpus/$name" -type f -printf '%s\n' | sort -n | tail -n 1)
        # When an input of the cut's length first stood in the corpus: "L: this/longest".
        full=$(awk -v cut="$cut" '$0 ~ "L: [0-9]+/" cut "( |$)" { print $1 " s"; exit }' "$log")
        if [ "$(cat "$status")" = 0 ]; then
            found=no
        else
            found="yes: $(sed -n 's/.*Test unit written to \(.*\)/\1/p' "$log" | tail -n 1) (exit $(cat "$status"))"
            failed=1
        fi
        printf '%-16s %10s %7s %6s in %6dK %11s %-10s %s\n' "$name" "${runs:-?}" "${rate:-?}" "$files" \
            $((bytes / 1024)) "${longest:-0}/$cut" "${full:+(at ${full})}" "$found"
    done
    return $failed
}

case "${1:-}" in
    flags) flags "$2" ;;
    run) run "$2" "$3" "$4" ;;
    summary) shift && summary "$@" ;;
    *) echo "usage: $0 flags NAME | run FUZZDIR NAME SECONDS | summary FUZZDIR NAME..." >&2 && exit 2 ;;
esac
